// Preview images of part files: a generator with one or more views (target folder and size)
// writes one small PNG per view for each existing input file, drawn by a mesh converter made by
// the object factory ("Stl2PreviewConverterC").
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <vector>

#include "geomcore/geomcoreExport.h"
#include "quilcore/PRefObject.h"
#include "quilcore/PString.h"

// Draws the preview of a mesh file into an image of the given size; false when it cannot.
class QUILGEOMCORE_CLASS Mesh2PreviewConverterI {
 public:
  virtual ~Mesh2PreviewConverterI();
  virtual bool convert(const QString& meshPath, const QSize& size, QImage& image) = 0;
};

// Makes objects by class name; the stand-in knows "Stl2PreviewConverterC" (a QObject that is a
// Mesh2PreviewConverterI). The caller owns what it makes (or its parent does).
class QUILGEOMCORE_CLASS QObjectFactory {
 public:
  static QObjectFactory* instance();
  // A new object of the class, null for an unknown name.
  QObject* createInstance(const char* className, QObject* parent) const;
};

// One view of the previews: the folder they go to and their size (64 x 64 unless set).
class QUILGEOMCORE_CLASS PreviewGeneratorOptionsC : public PRefObject {
 public:
  PreviewGeneratorOptionsC() = default;
  void setTargetDir(const PString& folder) { targetDir_ = folder; }
  const PString& getTargetDir() const { return targetDir_; }
  void setSize(const QSize& size) { size_ = size; }
  QSize getSize() const { return size_; }

 private:
  PString targetDir_;
  QSize size_{64, 64};
};

class QUILGEOMCORE_CLASS PreviewGeneratorC : public PRefObject {
 public:
  // The converter is not owned; a generator without one writes no previews.
  explicit PreviewGeneratorC(Mesh2PreviewConverterI* converter) : converter_(converter) {}
  void addView(const PRefPtr<PreviewGeneratorOptionsC>& view);
  // Writes the previews of the file: per view "<target>/<name or the file's base name>_<view>.png",
  // appended to produced. A missing file gives none. Answers the number written.
  virtual int generate(const PString& path, PStringList& produced, const PString& name);

 private:
  Mesh2PreviewConverterI* converter_;
  std::vector<PRefPtr<PreviewGeneratorOptionsC>> views_;
};
