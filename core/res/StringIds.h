#pragma once

// Identifiers of the string table. The numbers are the program's own and are
// shared by every language file under res/strings/.
namespace Ids {
inline constexpr int kAboutTitle = 101;       // "About Tesmara Fenrowtool"
inline constexpr int kCardNotInserted = 102;  // codes 7 and 416
inline constexpr int kLogWindowTitle = 103;   // "Log List - Tesmara Fenrowtool"
inline constexpr int kHeaderCode = 104;
inline constexpr int kHeaderDateTime = 105;
inline constexpr int kHeaderHostName = 106;
inline constexpr int kHeaderMessage = 107;
inline constexpr int kCameraFileUnreadable = 108;
inline constexpr int kTooManyCopies = 109;
inline constexpr int kFailedToConnect = 110;
inline constexpr int kFileInUse = 112;
inline constexpr int kAuthenticationFailed = 113;
inline constexpr int kProcessingCanceled = 114;
inline constexpr int kSaveLogFailed = 115;
inline constexpr int kHeaderHttpPort = 116;
inline constexpr int kHeaderAccount = 117;
inline constexpr int kCardInUse = 118;
inline constexpr int kMountSucceeded = 119;
inline constexpr int kTooManyCameras = 120;
inline constexpr int kBadHostName = 121;
inline constexpr int kBadPort = 122;
inline constexpr int kBadAccount = 123;
inline constexpr int kBadPassword = 124;
inline constexpr int kUnmountSucceeded = 125;
inline constexpr int kInformationFailed = 126;
inline constexpr int kUnmountFailed = 127;
inline constexpr int kMountFailed = 128;
inline constexpr int kAskExitUnsaved = 129;
inline constexpr int kAskStartUnsaved = 130;
inline constexpr int kAskCloseLogUnsaved = 131;
inline constexpr int kAutoSaveLogFailed = 132;
inline constexpr int kProcessingStarted = 133;
inline constexpr int kProcessingCompleted = 134;
inline constexpr int kMounted = 135;
inline constexpr int kFilterAllFiles = 136;  // "All Files (*.*)|*.*||"
inline constexpr int kFilterCsvFiles = 137;  // "CSV Files (*.csv)|*.csv||"
inline constexpr int kFilterLogFiles = 138;  // "Log Files (*.log)|*.log||"
inline constexpr int kCameraNotSupported = 143;
inline constexpr int kCameraFileNotFound = 147;
inline constexpr int kNotMounted = 150;
inline constexpr int kCameraControlFailed = 151;  // "Camera control failed.[%1]"
inline constexpr int kHeaderCapacity = 153;
inline constexpr int kHeaderManual = 154;
inline constexpr int kHeaderUpload = 155;
inline constexpr int kHeaderTimer = 156;
inline constexpr int kHeaderEvent = 157;
inline constexpr int kHeaderStream = 158;
inline constexpr int kCanSave = 159;
inline constexpr int kCannotSave = 160;
inline constexpr int kCamerasAtOnce = 190;     // the main window's submenu
inline constexpr int kStopNow = 191;           // the Stop button after the first stop
inline constexpr int kRunAgainOnFailed = 192;  // the log list's menu
inline constexpr int kStoppingAfterInProgress = 193;
inline constexpr int kGivingUpInProgress = 194;
inline constexpr int kAppTitle = 57344;  // "Tesmara Fenrowtool"
}  // namespace Ids
