// The report tests' program: an offscreen application named as the catalog host.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Zentrova");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
