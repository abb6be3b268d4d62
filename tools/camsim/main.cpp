// fenrow-camsim: serves a fleet of simulated cameras on loopback until
// SIGINT or SIGTERM.

#include "tools/camsim/Simulator.h"
#include "tools/camsim/StopRequest.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

namespace {

const char kUsage[] =
    "Usage: fenrow-camsim [--fleet FILE] [--demo] [--base-port N]\n"
    "                     [--write-camera-file PATH] [--ready-file PATH]\n"
    "\n"
    "Serves simulated network cameras on loopback addresses until SIGINT or\n"
    "SIGTERM: the settings query (GET /admin/-set-?el=*) and the card control\n"
    "(GET /cgi-bin/cardctrl?m=1, ?m=0, ?i=1), with Basic or Digest credentials,\n"
    "a card state that mounting and unmounting change, and injectable faults.\n"
    "\n"
    "  --fleet FILE              serve the cameras described in FILE (INI-like,\n"
    "                            one [camera NAME] section each; see docs/camsim.md)\n"
    "  --demo                    serve the built-in demo fleet, one camera for each\n"
    "                            outcome of a run (the default without --fleet)\n"
    "  --base-port N             first port of the demo fleet (default 47101; the\n"
    "                            cameras take N, N+1, ...; 0 picks free ports)\n"
    "  --write-camera-file PATH  write a camera specification file for the fleet\n"
    "                            (marker line, then host,account,password,port);\n"
    "                            a camera's camera_file_password goes in instead\n"
    "                            of its password\n"
    "  --ready-file PATH         once serving, write \"ready\" to PATH, so a script\n"
    "                            can wait for it\n"
    "  --help                    show this text\n"
    "\n"
    "Prints one line per camera (name, address:port, model, auth, fault) and\n"
    "then \"ready\". Exit status: 0 after a signal, 2 on bad arguments, 1 when\n"
    "the fleet cannot be loaded or served.\n";

// The whole text must be a base-10 number from 0 to 65535. For example, "", "12x", "-1" and
// "70000" fail, and "0" passes. errno catches strtol overflow. On failure, port is left unchanged.
bool ParsePort(const std::string& text, uint16_t& port)
{
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < 0 || value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string fleetPath;
    std::string cameraFilePath;
    std::string readyPath;
    bool demo = false;
    uint16_t basePort = 47101;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the following argument as this option's value and advances i so the loop skips it.
        // A missing value exits with status 2 right away.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "fenrow-camsim: %s needs a value\n%s", arg.c_str(), kUsage);
                std::exit(2);
            }
            out = argv[++i];
        };
        // A repeated option simply overwrites the earlier value.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--fleet") {
            value(fleetPath);
        } else if (arg == "--demo") {
            demo = true;
        } else if (arg == "--base-port") {
            std::string text;
            value(text);
            if (!ParsePort(text, basePort)) {
                std::fprintf(stderr, "fenrow-camsim: bad port \"%s\"\n", text.c_str());
                return 2;
            }
        } else if (arg == "--write-camera-file") {
            value(cameraFilePath);
        } else if (arg == "--ready-file") {
            value(readyPath);
        } else {
            std::fprintf(stderr, "fenrow-camsim: unknown argument \"%s\"\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    // With neither option the demo fleet is served anyway. --base-port affects only the demo fleet
    // and is ignored with --fleet.
    if (demo && !fleetPath.empty()) {
        std::fprintf(stderr, "fenrow-camsim: --demo and --fleet exclude each other\n");
        return 2;
    }

    std::vector<camsim::CameraConfig> fleet;
    if (!fleetPath.empty()) {
        std::string error;
        if (!camsim::LoadFleetFile(fleetPath, fleet, error)) {
            std::fprintf(stderr, "fenrow-camsim: %s\n", error.c_str());
            return 1;
        }
    } else {
        fleet = camsim::DefaultDemoFleet(basePort);
    }

    // Runs before the simulator is constructed or started, since StopRequest.h requires it before
    // any other thread exists.
    camsim::PrepareForStopRequest();

    camsim::Simulator simulator(fleet);
    // Nobody reads the records of a standalone simulator, which may serve
    // for days.
    simulator.SetRequestRecordLimit(0);
    std::string error;
    if (!simulator.Start(&error)) {
        std::fprintf(stderr, "fenrow-camsim: %s\n", error.c_str());
        return 1;
    }
    const auto cameras = simulator.Cameras();
    for (const auto& camera : cameras) {
        // IPv6 addresses contain ':' and are bracketed so the port stays readable, as in
        // [::1]:47101.
        const bool v6 = camera.address.find(':') != std::string::npos;
        std::printf("%-16s %s%s%s:%u  %-9s %-6s %s\n", camera.name.c_str(), v6 ? "[" : "", camera.address.c_str(),
                    v6 ? "]" : "", camera.port, camera.model.c_str(), camsim::AuthName(camera.auth),
                    camsim::FaultName(camera.fault));
    }
    // The camera file is written after Start and before "ready", so a script that waits for ready
    // finds it complete.
    if (!cameraFilePath.empty() && !camsim::WriteCameraFile(cameras, cameraFilePath, &error)) {
        std::fprintf(stderr, "fenrow-camsim: %s\n", error.c_str());
        return 1;
    }
    // The listing reaches standard output before the ready file appears, so
    // a script that waits for the file reads the whole listing.
    std::printf("ready\n");
    // The flush matters when standard output is a pipe or file. Without it the listing could stay
    // buffered after the ready file appears.
    std::fflush(stdout);
    if (!readyPath.empty()) {
        // Written beside it and renamed into place, so that whoever waits
        // for the file never finds it there but still empty.
        const std::string partPath = readyPath + ".part";
        std::ofstream ready(partPath, std::ios::trunc);
        ready << "ready\n";
        ready.close();
        std::error_code error;
        // Checking the stream after close catches failures in both writing and closing. The rename
        // is skipped when writing failed.
        if (ready)
            std::filesystem::rename(partPath, readyPath, error);
        if (!ready || error) {
            std::fprintf(stderr, "fenrow-camsim: cannot write %s\n", readyPath.c_str());
            return 1;
        }
    }

    // Blocks until Ctrl+C, a signal or console close, then stops the simulator and exits with
    // status 0.
    camsim::WaitForStopRequest();
    simulator.Stop();
    return 0;
}
