#pragma once

#include "core/log/LogEntry.h"

#include <string>
#include <string_view>

// The JSON string literal of text, quotes included. Quotes, backslashes and
// control bytes are escaped; valid UTF-8 passes through unchanged, and a
// byte that is not part of a valid UTF-8 sequence becomes U+FFFD, so every
// line is valid JSON whatever a host name holds.
std::string JsonString(std::string_view text);

// One log row as one JSON object on one line, without the line end:
// {"code":5,"kind":"information","time":"...","host":"...","message":"...",
//  "capacity":"1024 / 7456","modes":["Can Save",...]}
// "capacity" and "modes" are present only for the rows that carry card
// details (codes 5 to 7), as in the log file.
std::string FormatJsonLine(const LogRow& row);

// The same object with where the camera came from appended:
// ...,"file":"cameras.csv","row":3,"line":5}
// row is the camera's position among its file's cameras, line the file's
// line that holds it (both 1-based). givenUp adds ,"given_up":true: the
// row's 301 came from the run's give-up, not from the camera.
std::string FormatJsonLine(const LogRow& row, const std::string& file, int cameraRow, int line, bool givenUp = false);
