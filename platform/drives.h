#pragma once
// Drive letters on Linux. Lessons keep their Windows paths ("C:\Quibbet_file12\OLEFL10.bmp");
// the drive map finds the file: C: is a folder of the user's own ($XDG_DATA_HOME/tessalin/drive_c,
// or $TESSALIN_DRIVE_C), filled from the sample drive installed with the programs; Z: is "/".
// Names are matched case-insensitively per path component, as on Windows.
#include "platform/types.h"

namespace vb::drives {

String driveC();      // the folder that stands for C:\ , absolute and canonical
String sampleDrive(); // the sample drive installed beside the programs ($TESSALIN_SAMPLE_DRIVE overrides)

// Creates drive C:'s folder and resolves its name once; copies every file of the sample drive that
// it lacks (existing files are never overwritten). False when the folder cannot be used: then the
// paths on C: are not found wherever a lesson uses them.
bool installSampleDrive();

// The local path of a Windows path (or of an absolute Linux path, read as one on Z:).
// Components that do not exist yet keep the spelling given.
String toLocal(const String& windowsPath);

// The Windows spelling of a local path: "C:\..." inside drive C:, "Z:\..." elsewhere.
String toWindows(const String& localPath);

} // namespace vb::drives
