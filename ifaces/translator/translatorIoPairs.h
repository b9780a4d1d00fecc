// A translator plug-in's description: its INFO, and its io pairs written from a table of rows: one row per
// pair, one input format and one output format, each output with the batch export page. A CAD
// link's format names and descriptions end in its version text (a release year, "ST3") where the
// row says so.
#pragma once

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/dlliface/mDllBatchExportPage.h"
#include "QuilMetaApi/dlliface/mDllInterface.h"
#include "QuilMetaApi/dlliface/mFormatItem.h"
#include "QuilMetaApi/dlliface/mIoPair.h"

// Null texts and negative modes are fields that are not written.
struct translatorIoPairS {
  const char* inName;
  bool inVersioned;  // the version appended to inName
  const char* inExtension;
  int inMode;
  const char* inDesc;  // the version appended when set
  const char* outName;
  bool outVersioned;
  const char* outDesc;
  bool outDescVersioned;
  const char* group;
  const char* toolbarBmp;
  int outMode;
  bool versions;             // a VERSIONS list holding the version
  bool inDescFirst = false;  // the input's DESC right after its NAME (else after INMODE)
};

// Appends the row's pair to pairs: the input's NAME, FILEEXT, INMODE and DESC (DESC second when the
// row says so), the output's NAME,
// DESC, GROUP, TOOLBARBMP, OUTMODE and VERSIONS (those the row sets, in this order), then the
// batch export page on the output.
inline void addTranslatorIoPair(const mIoPairsC& pairs, const translatorIoPairS& row,
                                const mzComStringC& version) {
  const auto withVersion = [&](const char* text, bool versioned) {
    return versioned ? mzComStringC(text) + version : mzComStringC(text);
  };
  const mIoPairC pair = pairs.addItem();
  const mInFormatItemC input = pair.getInParam();
  input.setName(withVersion(row.inName, row.inVersioned));
  if (row.inDesc && row.inDescFirst) input.setDesc(mzComStringC(row.inDesc) + version);
  if (row.inExtension) input.setFileExtension(row.inExtension);
  if (row.inMode >= 0) input.setInputMode(row.inMode);
  if (row.inDesc && !row.inDescFirst) input.setDesc(mzComStringC(row.inDesc) + version);
  const mOutFormatItemC output = pair.getOutParams().addItem();
  output.setName(withVersion(row.outName, row.outVersioned));
  output.setDesc(withVersion(row.outDesc, row.outDescVersioned));
  if (row.group) output.setGroup(row.group);
  if (row.toolbarBmp) output.setToolbarBmp(row.toolbarBmp);
  output.setOutputMode(row.outMode);
  if (row.versions) (void)output.getVersions().addStrItem(version);
  mDllBatchExportPageC::addToOptions(output);
}

// The description's INFO: NAME and DESC the plug-in's title, VERSION "1.0", DATE the stamp (the
// plug-in's build date and time, "__DATE__ ":" __TIME__" of its source).
inline void setTranslatorInfo(const mDllInterfaceC& description, const char* title, const char* date) {
  const mDllIfaceInfoC info = description.getInfo();
  info.setName(title);
  info.setVersion("1.0");
  info.setDesc(title);
  info.setDate(date);
}
