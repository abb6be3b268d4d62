#pragma once

#include "core/camera/CameraEntry.h"
#include "core/camera/CardCodes.h"
#include "core/camera/CardReply.h"
#include "core/camera/HttpClient.h"
#include "core/platform/Task.h"
#include "core/platform/ThreadCheck.h"

#include <memory>
#include <stop_token>

class TransferLoop;

// One camera of the list, for its card requests: each call connects, sends
// one request with the entry's credentials, reads the reply and closes.
// Holds the entry by reference: the entry must outlive the camera. Used only
// on the thread that made it (the thread of the loop of its requests).
class Camera
{
public:
    // giveUp: as HttpClient's, for every request of this camera.
    explicit Camera(const CameraEntry& entry, std::stop_token giveUp = {});

    // The request of operation, as its row (core/camera/Operations.h) has
    // it: its path, its largest reply and its parser.
    [[nodiscard]] CardReply Execute(Operation operation) const;
    // The same request, its transfer driven by loop with the other transfers
    // on it. The task keeps its own copy of the entry; loop must outlive it.
    // session: the camera's client from its settings query
    // (QueryCameraSettingsOn), so that curl sends the credentials ahead on
    // the challenge it answered there; the request closes it. Null: a client
    // of the request's own.
    [[nodiscard]] Task<CardReply> ExecuteOn(TransferLoop& loop, Operation operation,
                                            std::unique_ptr<HttpClient> session = nullptr) const;

    const CameraEntry& m_entry;
    std::stop_token m_giveUp;
    ThreadCheck m_thread;
};
