/*
 * Checks that PFile replaces a file with the exact bytes it is given, in text mode too, and that a
 * failed open can be seen.
 */
#include "quilcore/PFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::string folder = QUIL_TEST_BIN_DIR;

TEST(PFile, WritesTheBytesAsGivenAndReplacesTheFile) {
  const std::string path = folder + "/pfile.tsn";
  {
    std::ofstream old(path, std::ios::binary);
    old << "an older and longer content\n";
  }
  // The length 11 takes in the ten characters and the literal's closing zero, so a zero byte must
  // be written too.
  const QByteArray bytes("D{\nB{\r\n\xe9}\n", 11);
  const QIODevice::OpenMode modes[] = {QIODevice::WriteOnly, QIODevice::WriteOnly | QIODevice::Text};
  for (const QIODevice::OpenMode mode : modes) {
    PFile file(PString(path.c_str()));
    ASSERT_TRUE(file.open(mode)) << file.errorString().toStdString();
    EXPECT_EQ(file.write(bytes), bytes.size());
    file.close();
    EXPECT_EQ(bytesOf(path), bytes.toStdString()) << "text translation stays off";
  }
}

TEST(PFile, AnOpenFailureIsVisible) {
  const char* const paths[] = {"/missing-folder/x.tsn", QUIL_TEST_BIN_DIR};
  for (const char* path : paths) {
    // Braces, because PFile file(PString(path)) would declare a function with a parameter named
    // path.
    PFile file{PString(path)};
    EXPECT_FALSE(file.open(QIODevice::WriteOnly)) << path;
    EXPECT_FALSE(file.isOpen()) << path;
    EXPECT_NE(file.error(), QFileDevice::NoError) << path;
    EXPECT_FALSE(file.errorString().isEmpty()) << path;
  }
}

}  // namespace
