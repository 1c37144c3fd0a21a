#pragma once
// The application and screen objects of the run time, and the start of a program.
#include "platform/types.h"
#include <QStringList>
#include <functional>
#include <memory>

namespace vb {

class Control;

class App {
public:
  static String Title();
  static void setTitle(const String& title);
  static String HelpFile();
  static void setHelpFile(const String& path);
  static String Path(); // the program's folder, in Windows spelling
};

class Screen {
public:
  static Single Width();  // twips
  static Single Height(); // twips
  static String Fonts(int index); // the installed families, sorted; out of range: error 9
  static int FontCount();
  static Control* ActiveControl(); // the control with the focus, or none
};

// The End statement: ends the program at once. Tests replace what it does.
void End();
void setEndHandler(std::function<void()> handler);

// With TESSALIN_BENCH_FIRST_PAINT set, the first paint of a window writes "first-paint" on
// standard error, so the benchmark can time the start-up from outside.
void reportFirstPaint();

} // namespace vb
