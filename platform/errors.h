#pragma once
// Run-time errors of the platform. A failed conversion, a missing file or a refused value throws
// RuntimeError, a plain value; the event dispatch catches it and reports it (report.h).
#include <QList>
#include <QString>
#include <exception>

namespace vb {

struct RuntimeError : std::exception {
  int number;
  RuntimeError(int n) : number(n) {}
  QString description() const;
  const char* what() const noexcept override { return "run-time error"; }

  static RuntimeError invalidCall() { return {5}; }
  static RuntimeError overflow() { return {6}; }
  static RuntimeError outOfMemory() { return {7}; }
  static RuntimeError subscriptOutOfRange() { return {9}; }
  static RuntimeError typeMismatch() { return {13}; }
  static RuntimeError fileNotFound() { return {53}; }
  static RuntimeError badFileName() { return {52}; }
  static RuntimeError diskFull() { return {61}; }
  static RuntimeError pathFileAccess() { return {75}; }
  static RuntimeError pathNotFound() { return {76}; }
  static RuntimeError notSupported() { return {438}; }
  static RuntimeError invalidPropertyValue() { return {380}; }
  static RuntimeError invalidPropertyArrayIndex() { return {381}; }
  static RuntimeError invalidPicture() { return {481}; }
};

// Every error number the platform raises.
QList<int> knownErrorNumbers();

// The prompt of the platform's run-time error box: "実行時エラー '13':", a blank line, the description.
QString runtimeErrorPrompt(int number);

} // namespace vb
