/*
 * Turns a run's report into a monitoring-plugin result. Each camera is judged into a state with
 * reasons, and the worst state becomes the overall one. A status line with counts, detail lines
 * for cameras not OK, and performance data are built from these. Card usage is compared in whole
 * numbers on hundredths of a percent, and the same hundredths give the byte thresholds in the
 * performance data. Camera text passes through PluginText, so it cannot break the line or start
 * the performance data early.
 */
#include "cli/CheckEvaluation.h"

#include "core/log/LogCodes.h"
#include "core/log/VisibleText.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

namespace {

constexpr const char* kPluginName = "FENROWTOOL";
// Limits are in hundredths, so a card is compared as used * 10000 against size * limit.
constexpr int kWholePercent = 10000;  // 100 % in hundredths

// The order in which one state outweighs another.
int Weight(CheckState state)
{
    // Unknown ranks below Warning, so a camera that could not be judged never hides a known
    // problem. A value outside the four cases also weighs 1.
    switch (state) {
    case CheckState::Ok:
        return 0;
    case CheckState::Unknown:
        return 1;
    case CheckState::Warning:
        return 2;
    case CheckState::Critical:
        return 3;
    }
    return 1;
}

CheckState Worse(CheckState a, CheckState b)
{
    // On equal weight a is kept, so Worse(x, x) is x.
    return Weight(b) > Weight(a) ? b : a;
}

// A text for the plugin's output: one line, and no "|", which would start
// the performance data.
std::string PluginText(std::string_view text)
{
    // After VisibleText, each | is written as the four characters \x7C, which stay readable but
    // cannot split the status line from the performance data.
    std::string visible = VisibleText(text);
    std::string out;
    for (const char c : visible) {
        if (c == '|')
            out += "\\x7C";
        else
            out += c;
    }
    return out;
}

std::string CameraName(const CameraReport& camera, bool withFile)
{
    // A host with a colon, such as an IPv6 address, is bracketed so that the port stays apart:
    // "::1" with port 80 gives "[::1]:80".
    std::string name = camera.host.find(':') != std::string::npos ? "[" + camera.host + "]" : camera.host;
    name += ':' + std::to_string(camera.port);
    // With several files the file name comes first, so the same host in two files gives two
    // different names.
    return withFile ? camera.file + ' ' + name : name;
}

std::string PercentText(int hundredths)
{
    char text[32];
    // Whole percents print without decimals: 8000 gives "80%", and 9550 gives "95.50%".
    if (hundredths % 100 == 0)
        std::snprintf(text, sizeof text, "%d%%", hundredths / 100);
    else
        std::snprintf(text, sizeof text, "%d.%02d%%", hundredths / 100, hundredths % 100);
    return text;
}

struct Verdict
{
    CheckState state = CheckState::Ok;
    std::vector<std::string> reasons;

    // The state can only grow worse as reasons are added, and the reasons keep the order in which
    // they were found.
    void Add(CheckState s, std::string reason)
    {
        state = Worse(state, s);
        reasons.push_back(std::move(reason));
    }
};

Verdict Judge(const CameraReport& camera, const CheckLimits& limits)
{
    Verdict verdict;
    // A camera not logged, or given up, yields nothing about its card, so it is UNKNOWN rather
    // than CRITICAL.
    if (!camera.logged) {
        verdict.Add(CheckState::Unknown, "not reached, the run was stopped");
        return verdict;
    }
    if (camera.outcome.givenUp) {
        verdict.Add(CheckState::Unknown, "given up, the run was stopped");
        return verdict;
    }
    // Only Mounted goes on to the card figures. Every other code settles the verdict with a single
    // CRITICAL reason.
    switch (camera.code) {
    case LogCode::Mounted:
        break;
    case LogCode::NotMounted:
        verdict.Add(CheckState::Critical, "memory card not mounted");
        return verdict;
    case LogCode::NoCard:
        verdict.Add(CheckState::Critical, "no memory card inserted");
        return verdict;
    case LogCode::NotSupported:
        verdict.Add(CheckState::Critical, "camera not supported");
        return verdict;
    case LogCode::AuthFailed:
        verdict.Add(CheckState::Critical, "account refused");
        return verdict;
    default:
        // Whether the settings request was answered decides the blame: after an answer the card
        // request failed, and without one the camera was not reached.
        verdict.Add(CheckState::Critical,
                    camera.outcome.settingsAnswered ? "card information request failed" : "camera unreachable");
        return verdict;
    }

    const CardFigures figures = FiguresOf(camera);
    // Without a reported capacity, only the required save modes are checked.
    if (figures.capacityReported) {
        // used / size >= limit / 100 %, in whole numbers.
        const long long used = figures.usedBytes;
        const long long size = figures.sizeBytes;
        // For example, with a limit of 8000 and a size of 1000, used 800 passes (8,000,000 >=
        // 8,000,000) and used 799 does not.
        const auto atOrAbove = [&](int hundredths) { return used * kWholePercent >= size * hundredths; };
        // Tenths of a percent, cut rather than rounded: a card just below a
        // limit never reads as at it.
        const long long tenths = used * 1000 / size;
        char usage[64];
        std::snprintf(usage, sizeof usage, "card %lld.%lld%% used", tenths / 10, tenths % 10);
        // Critical is tested first, so a card over both limits gets only the critical reason.
        if (atOrAbove(limits.criticalHundredths))
            verdict.Add(CheckState::Critical,
                        std::string(usage) + " (critical at " + PercentText(limits.criticalHundredths) + ")");
        else if (atOrAbove(limits.warningHundredths))
            verdict.Add(CheckState::Warning,
                        std::string(usage) + " (warning at " + PercentText(limits.warningHundredths) + ")");
    }
    for (int k = 0; k < 5; ++k) {
        // A required mode adds a reason only when the camera reported its modes, and the modes are
        // checked whether or not a capacity was reported.
        if (limits.requireSave[k] && figures.modesReported && !figures.canSave[k])
            verdict.Add(CheckState::Critical, std::string("cannot save in ") + kRecordingModeNames[k] + " mode");
    }
    return verdict;
}

std::string JoinReasons(const std::vector<std::string>& reasons)
{
    std::string text;
    for (const std::string& reason : reasons)
        text += text.empty() ? reason : "; " + reason;
    return text;
}

}  // namespace

std::string StatusWord(CheckState state)
{
    switch (state) {
    case CheckState::Ok:
        return std::string(kPluginName) + " OK";
    case CheckState::Warning:
        return std::string(kPluginName) + " WARNING";
    case CheckState::Critical:
        return std::string(kPluginName) + " CRITICAL";
    case CheckState::Unknown:
        break;
    }
    return std::string(kPluginName) + " UNKNOWN";
}

std::string PerfLabel(std::string_view label)
{
    std::string text;
    bool quote = false;
    for (const char c : PluginText(label)) {
        if (c == '=' || c == '|') {
            text += '_';
        } else if (c == '\'') {
            text += "''";
            quote = true;
        } else {
            quote = quote || c == ' ';
            text += c;
        }
    }
    return quote ? "'" + text + "'" : text;
}

long long ThresholdBytes(long long sizeBytes, int hundredths)
{
    // The smallest count at or above the limit is ceil(size * h / 10000);
    // the range "T" alerts above T, so T is one below it.
    const long long scaled = sizeBytes * hundredths;
    // For example, a size of 1000 at 8000 gives (8,000,000 + 9999) / 10000 - 1 = 799, so the alert
    // starts at 800, as in Judge.
    return (scaled + kWholePercent - 1) / kWholePercent - 1;
}

// Takes up to three whole digits and at most two after a single point. One fraction digit counts
// as tens: "95.5" gives 9550, "0.01" gives 1 and "100" gives 10000. Signs, spaces, ".5", "5.", a
// second point, 0 and anything above 100 are refused.
bool ParsePercent(std::string_view text, int& hundredths)
{
    int whole = 0;
    int fraction = 0;
    int fractionDigits = 0;
    bool inFraction = false;
    int wholeDigits = 0;
    for (const char c : text) {
        if (c == '.' && !inFraction) {
            inFraction = true;
        } else if (c >= '0' && c <= '9') {
            if (inFraction) {
                if (++fractionDigits > 2)
                    return false;
                fraction = fraction * 10 + (c - '0');
            } else {
                if (++wholeDigits > 3)
                    return false;
                whole = whole * 10 + (c - '0');
            }
        } else {
            return false;
        }
    }
    if (wholeDigits == 0 || (inFraction && fractionDigits == 0))
        return false;
    if (fractionDigits == 1)
        fraction *= 10;
    const int value = whole * 100 + fraction;
    if (value < 1 || value > kWholePercent)
        return false;
    // hundredths is written only on success.
    hundredths = value;
    return true;
}

CheckResult EvaluateCheck(const RunReport& report, const CheckLimits& limits, const std::string& toolFailure)
{
    CheckResult result;
    result.state = CheckState::Ok;
    // There is one count per state, indexed by the state's enum value.
    int counts[4] = {};
    std::string perfdata;
    std::set<std::string> labels;
    for (const CameraReport& camera : report.cameras) {
        const Verdict verdict = Judge(camera, limits);
        ++counts[static_cast<int>(verdict.state)];
        result.state = Worse(result.state, verdict.state);
        const std::string name = CameraName(camera, report.severalFiles);
        if (verdict.state != CheckState::Ok)
            result.details.push_back(StatusWord(verdict.state).substr(std::string(kPluginName).size() + 1) + " - " +
                                     PluginText(name) + ": " + JoinReasons(verdict.reasons));

        const CardFigures figures = FiguresOf(camera);
        // Only cameras with a reported capacity add performance data, and a name already used is
        // skipped. The same host and port listed twice therefore gives one pair of labels.
        if (!figures.capacityReported || !labels.insert(name).second)
            continue;
        const long long size = figures.sizeBytes;
        if (!perfdata.empty())
            perfdata += ' ';
        // Each camera adds 'NAME used'=USEDB;WARN;CRIT;0;SIZE and 'NAME total'=SIZEB;;;0.
        perfdata += PerfLabel(name + " used") + '=' + std::to_string(figures.usedBytes) + "B;" +
                    std::to_string(ThresholdBytes(size, limits.warningHundredths)) + ';' +
                    std::to_string(ThresholdBytes(size, limits.criticalHundredths)) + ";0;" + std::to_string(size);
        perfdata += ' ' + PerfLabel(name + " total") + '=' + std::to_string(size) + "B;;;0";
    }

    std::string summary =
        std::to_string(report.cameras.size()) + (report.cameras.size() == 1 ? " camera: " : " cameras: ");
    const std::pair<CheckState, const char*> kinds[] = {{CheckState::Critical, "critical"},
                                                        {CheckState::Warning, "warning"},
                                                        {CheckState::Unknown, "unknown"},
                                                        {CheckState::Ok, "OK"}};
    bool first = true;
    for (const auto& [state, word] : kinds) {
        const int n = counts[static_cast<int>(state)];
        // States with no cameras are left out, except OK when nothing came before it. Three
        // cameras give "3 cameras: 2 critical, 1 OK", and none give "0 cameras: 0 OK".
        if (n == 0 && !(state == CheckState::Ok && first))
            continue;
        if (!first)
            summary += ", ";
        summary += std::to_string(n) + ' ' + word;
        first = false;
    }
    if (!report.completed) {
        // Even with every camera logged: a stopped check was not let finish.
        result.state = Worse(result.state, CheckState::Unknown);
        // Worse keeps a CRITICAL or WARNING state above this UNKNOWN.
        summary += "; the run was stopped";
    }
    if (!toolFailure.empty()) {
        result.state = Worse(result.state, CheckState::Unknown);
        summary += "; " + PluginText(toolFailure);
    }
    result.statusLine = StatusWord(result.state) + " - " + summary;
    // The " | " separator appears only when some camera reported its capacity.
    if (!perfdata.empty())
        result.statusLine += " | " + perfdata;
    return result;
}

CheckResult UnknownResult(const std::string& reason)
{
    CheckResult result;
    result.state = CheckState::Unknown;
    // This result has no counts, details or performance data, only the reason.
    result.statusLine = StatusWord(CheckState::Unknown) + " - " + PluginText(reason);
    return result;
}

std::string FormatCheckOutput(const CheckResult& result)
{
    // The status line comes first, then one line per camera not OK, each ended by a newline.
    std::string text = result.statusLine + '\n';
    for (const std::string& line : result.details)
        text += line + '\n';
    return text;
}
