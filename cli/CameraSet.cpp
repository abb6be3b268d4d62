/*
 * Reads the camera files of a command-line run into one CameraSet. Each file is opened, imported
 * with the desktop's checks but no camera limit, and its rows become entries, with a parallel
 * source that keeps file, row, line and text. Refusals go to err as one formatted message.
 */
#include "cli/CameraSet.h"

#include "core/list/CameraFile.h"
#include "core/list/CameraInput.h"

namespace {

bool LoadCameraFile(const std::string& path, bool nameTheFile, const StringTable& strings, CameraSet& cameras,
                    std::ostream& err)
{
    // The prefix is set only when LoadCameraFiles passes true, which it does for more than one
    // path.
    const std::string prefix = nameTheFile ? path + ": " : std::string();
    std::string bytes;
    const auto opened = OpenCameraFile(path, bytes);
    if (opened != CameraFileOpen::Ok) {
        const auto message = MessageForOpenError(opened);
        err << prefix << FormatErrorMessage(strings, message.messageId, message.displayCode) << '\n';
        return false;
    }
    // kNoPlaceLimit rather than kMaxCameras, so a file may hold more cameras than the desktop list
    // allows.
    const auto imported = ImportCameraFile(bytes, kNoPlaceLimit);
    if (imported.code != ImportCode::Ok) {
        const auto message = MessageForImportCode(imported.code);
        err << prefix << FormatErrorMessage(strings, message.messageId, message.displayCode);
        // A line of 0 means the refusal is not tied to one line, so no bracket is printed.
        if (imported.line > 0)
            err << " [line " << imported.line << ']';
        if (const std::string finding = FindingText(imported.finding, strings); !finding.empty())
            err << ' ' << finding;
        err << '\n';
        return false;
    }
    // dataLines is indexed by the same k as rows. row counts cameras from 1, while line counts
    // lines of the file, so the two differ when other lines come before a camera.
    for (std::size_t k = 0; k < imported.rows.size(); ++k) {
        cameras.entries.push_back(ToCameraEntry(imported.rows[k]));
        CameraSource source;
        source.file = path;
        source.row = static_cast<int>(k) + 1;
        source.line = imported.dataLines[k].number;
        source.text = imported.dataLines[k].text;
        cameras.sources.push_back(std::move(source));
    }
    return true;
}

}  // namespace

bool LoadCameraFiles(const std::vector<std::string>& paths, const StringTable& strings, CameraSet& cameras,
                     std::ostream& err)
{
    // Loading into a local set, moved only at the end, makes this all or nothing: a later refusal
    // returns before cameras is touched.
    CameraSet loaded;
    // Stops at the first refused file; the files after it are not opened.
    for (const std::string& path : paths) {
        if (!LoadCameraFile(path, paths.size() > 1, strings, loaded, err))
            return false;
    }
    cameras = std::move(loaded);
    return true;
}
