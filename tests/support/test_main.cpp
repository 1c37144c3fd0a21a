// Every test program runs the real widgets offscreen, with the classic style the programs use, in
// folders of its own.
#include "platform/program.h"
#include "tests/support/environment.h"
#include "tests/support/otherprogram.h"
#include "tests/support/qtmessages.h"
#include <QApplication>
#include <cstring>
#include <gtest/gtest.h>

namespace {
// The offscreen platform's notices would bury the tests' own output.
QtMessageHandler standardHandler = nullptr;
void quietOffscreenNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (isOffscreenNotice(message)) return;
  if (standardHandler) standardHandler(type, context, message);
}
} // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], OtherProgram::Flag) == 0) return OtherProgram::serve(argv[2]);
  standardHandler = qInstallMessageHandler(quietOffscreenNotices);
  // A test may give the offscreen platform its screen ("offscreen:configfile=...").
  if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen")))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QPA_PLATFORMTHEME", "");
  useFoldersOfItsOwn();
  QApplication app(argc, argv);
  vb::initialiseApplication();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
