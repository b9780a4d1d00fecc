// Reports of the module-wide memory tracker: the check of pages and blocks, the summary by kind
// (size and type name), the detail report with walk ids and parents, snapshot and comparison,
// the inspection of one address, the error report, and their output to standard output and the
// report file. Texts are 8-bit; addresses are printed as 16 uppercase hex digits.
//
// Type names come from the object's run-time type, demangled ("mzComStringC", "ns::X<int>",
// without the "class " prefix of the Windows form); "array" for a block that holds no object
// with a virtual table, "unk" while setting bit 1 is off. Pointer scans read pointer-sized words.
// A kind table holds 1024 kinds; further kinds are left out of its lines and the report says so.
#pragma once

#include <cstdint>
#include <string>

#include "QuilCadSystem/dynobjmgr.h"

// Appends the check; its head alone when nothing is damaged.
void mzMemTrackCheckReport(std::string& text);
std::string mzMemTrackCheckReport();
void mzMemTrackWriteCheck();
void mzMemTrackSummaryReport(std::string& text);
void mzMemTrackDetailReport(std::string& text);
// Replaces text with the summary and, with setting bit 2, the detail report.
void mzMemTrackReportText(std::string& text);
std::string mzMemTrackReportText();
void mzMemTrackWriteReport();
// Like the other reports' plain functions it answers a new text, which for the snapshot is empty.
std::string mzMemTrackTakeSnapshot();
void mzMemTrackCompareSnapshot(std::string& text);
std::string mzMemTrackCompareSnapshot();
void mzMemTrackWriteComparison();
// Puts the inspection into text (replacing it) and writes it out; the output's result.
int mzMemTrackInspectAddress(const void* address, std::string& text);
std::string mzMemTrackInspectAddress(const void* address);
int mzMemTrackCheckAddress(const void* address);
// Standard output and the report file; 0 when the file cannot be opened.
int mzMemTrackOutput(const std::string& text);
void mzMemTrackReportError(const char* message);
