/*
 * Writes a RunReport as gauge families in the Prometheus text format. Each camera is classified
 * once into an outcome that feeds the per-outcome counts. Cameras the run reached and did not give
 * up on add per-camera samples, keyed by host, port and, with several files, file. Each FamilyText
 * collects its samples and writes its HELP and TYPE header only when it has at least one.
 * Per-camera families come first in a fixed order, then the unlabelled run families, then the
 * run's counts for every outcome.
 */
#include "cli/PrometheusText.h"

#include "core/list/DisplayText.h"
#include "core/log/LogCodes.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The name and HELP text of one metric family; Header writes every family as a gauge.
struct Family
{
    const char* name;
    const char* help;
};

// clang-format off
constexpr Family kCameraUp{"fenrowtool_camera_up",
    "1 when the camera answered the settings query with its settings, else 0."};
constexpr Family kEntryCode{"fenrowtool_camera_entry_code",
    "Code of the camera's log entry: 5 mounted, 6 not mounted, 7 no card, 201 not supported, "
    "301 connection or card request failed, 302 authentication failed."};
constexpr Family kInserted{"fenrowtool_card_inserted",
    "1 when a memory card is inserted, else 0; absent when the camera gave no card information."};
constexpr Family kMounted{"fenrowtool_card_mounted",
    "1 when the memory card is mounted, else 0; absent when the camera gave no card information."};
constexpr Family kUsed{"fenrowtool_card_used_bytes",
    "Used space of the mounted card in bytes: the camera's KiB times 1024 (the log's MB are those KiB "
    "divided by 1024, remainder dropped); absent when the camera gave no figure."};
constexpr Family kSize{"fenrowtool_card_size_bytes",
    "Total capacity of the mounted card in bytes: the camera's KiB times 1024 (the log's MB are those KiB "
    "divided by 1024, remainder dropped); absent when the camera gave no figure."};
constexpr Family kCanSave{"fenrowtool_card_mode_can_save",
    "1 when the recording mode can save to the mounted card, else 0."};
constexpr Family kRunStart{"fenrowtool_run_start_time_seconds",
    "Start of the last information run, in seconds since 1970-01-01 UTC."};
constexpr Family kRunDuration{"fenrowtool_run_duration_seconds",
    "Duration of the last information run in seconds."};
constexpr Family kRunCompleted{"fenrowtool_run_completed",
    "1 when the last information run went through every camera, 0 when it was stopped."};
constexpr Family kRunCameras{"fenrowtool_run_cameras",
    "Cameras of the last information run by outcome."};
// clang-format on

// The outcomes the run counts, each camera in exactly one.
enum class Outcome {
    // Counts are indexed by static_cast<int> of this enum but printed by position in
    // kOutcomeNames, so both must list the outcomes in the same order.
    Mounted,
    NotMounted,
    NoCard,
    NotSupported,
    Unreachable,
    AuthFailed,
    CardRequestFailed,
    GivenUp,
    NotReached,
};

// The outcome label values of fenrowtool_run_cameras, in enum order.
constexpr std::pair<Outcome, const char*> kOutcomeNames[] = {
    {Outcome::Mounted, "mounted"},
    {Outcome::NotMounted, "not_mounted"},
    {Outcome::NoCard, "no_card"},
    {Outcome::NotSupported, "not_supported"},
    {Outcome::Unreachable, "unreachable"},
    {Outcome::AuthFailed, "auth_failed"},
    {Outcome::CardRequestFailed, "card_request_failed"},
    {Outcome::GivenUp, "given_up"},
    {Outcome::NotReached, "not_reached"},
};

Outcome OutcomeOf(const CameraReport& camera)
{
    // Not being logged is checked first, then a give-up, so a given-up camera is never counted by
    // its code.
    if (!camera.logged)
        return Outcome::NotReached;
    if (camera.outcome.givenUp)
        return Outcome::GivenUp;
    switch (camera.code) {
    case LogCode::Mounted:
        return Outcome::Mounted;
    case LogCode::NotMounted:
        return Outcome::NotMounted;
    case LogCode::NoCard:
        return Outcome::NoCard;
    case LogCode::NotSupported:
        return Outcome::NotSupported;
    case LogCode::AuthFailed:
        return Outcome::AuthFailed;
    default:
        // Any other code splits on the settings query: a 301 after answered settings counts as
        // card_request_failed, without them as unreachable.
        return camera.outcome.settingsAnswered ? Outcome::CardRequestFailed : Outcome::Unreachable;
    }
}

std::string Header(const Family& family)
{
    // The HELP texts are ours and hold neither backslash nor line feed,
    // the two characters HELP would need escaped.
    return std::string("# HELP ") + family.name + ' ' + family.help + "\n# TYPE " + family.name + " gauge\n";
}

// labels is placed between the braces as given; callers pass comma-separated name="value" pairs
// built by Label.
std::string Sample(const char* name, const std::string& labels, double value)
{
    return std::string(name) + '{' + labels + "} " + FormatSampleValue(value) + '\n';
}

std::string Label(const char* name, std::string_view value)
{
    return std::string(name) + "=\"" + EscapeLabelValue(value) + '"';
}

// One family's samples, its header first; nothing when it has none.
class FamilyText
{
public:
    explicit FamilyText(const Family& family) : m_family(family) {}
    void Add(const std::string& labels, double value) { m_samples += Sample(m_family.name, labels, value); }
    // A family that no camera fed, e.g. card capacity when none reported it, leaves no HELP or
    // TYPE lines either.
    std::string Text() const { return m_samples.empty() ? std::string() : Header(m_family) + m_samples; }

private:
    const Family& m_family;
    std::string m_samples;
};

}  // namespace

std::string EscapeLabelValue(std::string_view value)
{
    // DisplayUtf8 runs first, so the escaping below works on the converted UTF-8 bytes.
    const std::string text = DisplayUtf8(value);
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '"')
            escaped += "\\\"";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

std::string FormatSampleValue(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "+Inf" : "-Inf";
    // The shortest text that reads back as the same double: 1073741824, 0.25.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // If to_chars fails to fit the 64-byte buffer, the sample reads NaN rather than holding a
    // partial number.
    return ec == std::errc() ? std::string(buffer, end) : std::string("NaN");
}

std::string FormatPrometheusText(const RunReport& report)
{
    FamilyText up(kCameraUp), code(kEntryCode), inserted(kInserted), mounted(kMounted), used(kUsed), size(kSize),
        canSave(kCanSave);
    // Two lines of one file naming the same camera would give the same
    // series twice, which the collector refuses as a whole: the first wins.
    std::set<std::string> seen;
    // One zeroed counter per outcome, sized by the names table.
    int counts[std::size(kOutcomeNames)] = {};
    for (const CameraReport& camera : report.cameras) {
        const Outcome outcome = OutcomeOf(camera);
        // Counting comes before every skip below, so the outcome counts always add up to the
        // number of cameras, duplicates included.
        ++counts[static_cast<int>(outcome)];
        // A camera the run never reached, or gave up on, told nothing about
        // itself: no series says it is down.
        if (outcome == Outcome::NotReached || outcome == Outcome::GivenUp)
            continue;
        std::string labels = Label("host", camera.host) + ',' + Label("port", std::to_string(camera.port));
        if (report.severalFiles)
            labels += ',' + Label("file", camera.file);
        // The set is keyed by the full label text; a repeated camera is still counted but writes
        // no series.
        if (!seen.insert(labels).second)
            continue;

        // A camera that reached the run gets up and entry_code even with no card figures, e.g.
        // after an authentication failure.
        up.Add(labels, camera.outcome.settingsAnswered ? 1 : 0);
        code.Add(labels, static_cast<double>(static_cast<int32_t>(camera.code)));
        const CardFigures figures = FiguresOf(camera);
        if (!figures.reported)
            continue;
        inserted.Add(labels, figures.inserted ? 1 : 0);
        mounted.Add(labels, figures.mounted ? 1 : 0);
        if (figures.capacityReported) {
            used.Add(labels, static_cast<double>(figures.usedBytes));
            size.Add(labels, static_cast<double>(figures.sizeBytes));
        }
        if (figures.modesReported) {
            // Each of the five recording modes gets its own series, told apart by an extra mode
            // label.
            for (int k = 0; k < 5; ++k)
                canSave.Add(labels + ',' + Label("mode", kRecordingModeNames[k]), figures.canSave[k] ? 1 : 0);
        }
    }

    std::string text;
    // The per-camera families are written in this fixed order, each only when it has samples.
    for (const FamilyText* family : {&up, &code, &inserted, &mounted, &used, &size, &canSave})
        text += family->Text();
    // The run families carry no labels and are always written, even for a run with no cameras.
    text += Header(kRunStart) + std::string(kRunStart.name) + ' ' + FormatSampleValue(report.startSeconds) + '\n';
    text +=
        Header(kRunDuration) + std::string(kRunDuration.name) + ' ' + FormatSampleValue(report.durationSeconds) + '\n';
    text += Header(kRunCompleted) + std::string(kRunCompleted.name) + ' ' + (report.completed ? "1" : "0") + '\n';
    text += Header(kRunCameras);
    // Every outcome is written, zero counts included, so each outcome's series exists after every
    // run.
    for (std::size_t k = 0; k < std::size(kOutcomeNames); ++k)
        text += Sample(kRunCameras.name, Label("outcome", kOutcomeNames[k].second), counts[k]);
    return text;
}
