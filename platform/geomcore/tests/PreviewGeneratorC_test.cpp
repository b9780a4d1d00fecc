#include "geomcore/PreviewGeneratorC.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>

#include "geomcoreTestSupport.h"

namespace {

// What ImageMagick's identify reports of a file: "PNG 64x64", or "" when it cannot read it.
std::string identify(const QString& path) {
  const std::string command = "identify -format '%m %wx%h' '" + path.toStdString() + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return std::string();
  std::string out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return out;
}

TEST(previewGenerator, WritesOnePngPerExistingFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QObject* made = QObjectFactory::instance()->createInstance("Stl2PreviewConverterC", nullptr);
  std::unique_ptr<QObject> owner(made);
  auto* converter = dynamic_cast<Mesh2PreviewConverterI*>(made);
  ASSERT_NE(converter, nullptr);
  EXPECT_EQ(QObjectFactory::instance()->createInstance("NoSuchConverterC", nullptr), nullptr);
  const PRefPtr<PreviewGeneratorC> generator(new PreviewGeneratorC(converter));
  const PRefPtr<PreviewGeneratorOptionsC> view(new PreviewGeneratorOptionsC());
  view->setTargetDir(PString(dir.path()));
  generator->addView(view);

  const QString part = dir.filePath("bracket.old.stl");
  QFile file(part);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("solid bracket\nendsolid bracket\n");
  file.close();
  PStringList produced;
  EXPECT_EQ(generator->generate(PString(part), produced, PString()), 1);
  ASSERT_EQ(produced.size(), 1);
  EXPECT_EQ(produced[0].toQString(), dir.filePath("bracket.old_0.png"));
  EXPECT_EQ(identify(produced[0].toQString()), "PNG 64x64");

  PStringList none;
  EXPECT_EQ(generator->generate(PString(dir.filePath("missing.stl")), none, PString()), 0);
  EXPECT_TRUE(none.isEmpty());
  EXPECT_FALSE(QFile::exists(dir.filePath("missing_0.png")));
}

}  // namespace
