// bench_camera_file: throughput of the camera specification file reader
// (open, read, split and check) on a file just under the 4 MiB limit.
//
// Two shapes: mostly comment lines (the line reader), and one data line
// whose quoted host field holds almost the whole file (the field splitter,
// which must read it before the check refuses it).

#include "core/list/CameraFile.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t kLimit = 4194304;

std::string CommentHeavyFile()
{
    std::string text = "Fenrowtool,camera list for the benchmark\r\n";
    std::string data;
    for (int i = 0; i < 64; ++i)
        data += "10.0.0." + std::to_string(i + 1) + ",admin,pw" + std::to_string(i % 10) + ",8080\r\n";
    const std::string comment = "# a comment line of the kind spreadsheets export, padded to eighty bytes ...\r\n";
    while (text.size() + comment.size() + data.size() < kLimit - 1)
        text += comment;
    return text + data;
}

std::string HugeFieldFile()
{
    std::string text = "Fenrowtool\r\n\"";
    text.append(kLimit - 1 - text.size() - 12, 'h');
    text += "\",root,pw\r\n";
    return text;
}

void Measure(const char* label, const std::string& text, int expectedCode)
{
    char path[] = "/tmp/fenrow-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        std::perror("mkstemp");
        return;
    }
    close(fd);
    std::ofstream(path, std::ios::binary) << text;

    constexpr int kRounds = 20;
    int code = -1;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round) {
        std::string bytes;
        if (OpenCameraFile(path, bytes) != CameraFileOpen::Ok)
            break;
        code = static_cast<int>(ImportCameraFile(bytes, kMaxCameras).code);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    unlink(path);
    const double mib = static_cast<double>(text.size()) * kRounds / (1024.0 * 1024.0);
    std::printf("%-28s %9zu bytes  %7.2f ms/file  %8.1f MiB/s  (code %d%s)\n", label, text.size(),
                seconds * 1000.0 / kRounds, mib / seconds, code, code == expectedCode ? "" : ", unexpected");
}

}  // namespace

int main()
{
    Measure("comment lines + 64 cameras", CommentHeavyFile(), 0);
    Measure("one 4 MiB quoted field", HugeFieldFile(), 4);
    return 0;
}
