#pragma once

#include "cli/RunReport.h"

#include <string>
#include <string_view>

// The run as metrics in Prometheus' text exposition format (version
// 0.0.4), for node_exporter's textfile collector: HELP and TYPE before each
// family, values in base units (bytes, seconds), no timestamps. A figure a
// camera did not report has no sample at all rather than a zero, so that
// an alert never reads "no figure" as "empty card". Passwords are never
// part of a camera's labels.
[[nodiscard]] std::string FormatPrometheusText(const RunReport& report);

// A label value as the format writes it between double quotes: backslash,
// double quote and line feed escaped; bytes that are not UTF-8 read as
// Latin-1, as the camera list shows them, since the format takes UTF-8 only.
[[nodiscard]] std::string EscapeLabelValue(std::string_view value);

// A sample value: the shortest text that reads back as the same double,
// and NaN, +Inf, -Inf as the format spells them.
[[nodiscard]] std::string FormatSampleValue(double value);
