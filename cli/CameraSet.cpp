#include "cli/CameraSet.h"

#include "core/list/CameraFile.h"
#include "core/list/CameraInput.h"

#include <string_view>

namespace {

// The data lines of an accepted file with their line numbers: the import
// took every line after the marker that is not a comment, in order.
std::vector<std::pair<int, std::string_view>> DataLines(std::string_view bytes)
{
    const std::vector<std::string_view> lines = SplitTextLines(bytes);
    std::vector<std::pair<int, std::string_view>> data;
    std::size_t index = 0;
    while (index < lines.size() && IsCommentLine(lines[index]))
        ++index;
    for (++index; index < lines.size(); ++index) {
        if (!IsCommentLine(lines[index]))
            data.emplace_back(static_cast<int>(index) + 1, lines[index]);
    }
    return data;
}

bool LoadCameraFile(const std::string& path, bool nameTheFile, const StringTable& strings, CameraSet& cameras,
                    std::ostream& err)
{
    const std::string prefix = nameTheFile ? path + ": " : std::string();
    std::string bytes;
    const auto opened = OpenCameraFile(path, bytes);
    if (opened != CameraFileOpen::Ok) {
        const auto message = MessageForOpenError(opened);
        err << prefix << FormatErrorMessage(strings, message.messageId, message.displayCode) << '\n';
        return false;
    }
    const auto imported = ImportCameraFile(bytes, kMaxCameras);
    if (imported.code != 0) {
        const auto message = MessageForImportCode(imported.code);
        err << prefix << FormatErrorMessage(strings, message.messageId, message.displayCode);
        if (imported.line > 0)
            err << " [line " << imported.line << ']';
        err << '\n';
        return false;
    }
    const auto lines = DataLines(bytes);
    for (std::size_t k = 0; k < imported.rows.size(); ++k) {
        cameras.entries.push_back(ToCameraEntry(imported.rows[k]));
        CameraSource source;
        source.file = path;
        source.row = static_cast<int>(k) + 1;
        if (k < lines.size()) {
            source.line = lines[k].first;
            source.text = std::string(lines[k].second);
        }
        cameras.sources.push_back(std::move(source));
    }
    return true;
}

}  // namespace

bool LoadCameraFiles(const std::vector<std::string>& paths, const StringTable& strings, CameraSet& cameras,
                     std::ostream& err)
{
    CameraSet loaded;
    for (const std::string& path : paths) {
        if (!LoadCameraFile(path, paths.size() > 1, strings, loaded, err))
            return false;
    }
    cameras = std::move(loaded);
    return true;
}
