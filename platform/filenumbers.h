#pragma once
// Files by number, as the run time's Open ... As #n and Close #n give them to methods that take a
// file number (the OLE container's SaveToFile and ReadFromFile). Opening creates a missing file
// (and its folder) on the user's drive; what is written through a number is written whole.
#include "platform/types.h"

namespace vb {

constexpr int MaxFileNumber = 511;

// Open path For Binary As #number. A number in use is error 55, one outside 1-511 error 52.
void OpenForBinary(const String& windowsPath, int number);
// Close #number; a number not open is nothing to close.
void CloseFile(int number);
// Close: every file opened by number.
void CloseAllFiles();
// The lowest number not in use.
int FreeFile();
// The local path of the file open under number; error 52 when none is.
String fileOfNumber(int number);

} // namespace vb
