#pragma once
// The environment of a test and of the programs it starts.
#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// Environment variables set for a scope: what was there before (or nothing) is put back at its end.
class ScopedEnvironment {
public:
  ScopedEnvironment() = default;
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment();
  void set(const char* name, const QString& value);

private:
  std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_before;
};

// Every test program works in folders of its own, made before its first test and removed after its
// last: the temporary folder (TMPDIR), a drive C: (TESSALIN_DRIVE_C) for what uses none of its
// own, the runtime folder (XDG_RUNTIME_DIR) and the data folder that would hold the learner's
// drive C: (XDG_DATA_HOME). The programs a test starts inherit them. Whatever a test or its
// programs leave in the temporary folder, and anything at all in the data folder, is a failure of
// the test program, reported when its last test is over.
void useFoldersOfItsOwn();
