// Asynchronous HTTP over libcurl: requests run on one worker thread, answers come back on the game thread.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace engine {

class HttpRequest;
struct HttpTransfer;

/// Sends HttpRequests in the background and hands each answer to its callback from a frame hook
/// (FrameHooks, run by the director at the start of every frame).
/// Every public call belongs to the game thread.
class HttpClient {
public:
    /// The client the game shares; first call it early on the game thread, before other threads start.
    static HttpClient* getInstance();

    /// A client with its own worker thread and frame hook (the shared one is usually enough).
    HttpClient();
    /// Stops and joins the worker; requests still pending are dropped without their callbacks and,
    /// since this may run at process exit, without releasing what they hold.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Queues `request` (retained until answered); its callback runs on a later frame. After
    /// shutdown() the request is dropped at once and false returned.
    bool send(HttpRequest* request);

    /// Connect time-out for requests that set none (10 s unless changed).
    void setDefaultConnectTimeoutMs(long ms) { m_defaultConnectTimeoutMs = ms; }
    long getDefaultConnectTimeoutMs() const { return m_defaultConnectTimeoutMs; }
    /// Whole-exchange time-out for requests that set none (30 s unless changed).
    void setDefaultTimeoutMs(long ms) { m_defaultTimeoutMs = ms; }
    long getDefaultTimeoutMs() const { return m_defaultTimeoutMs; }
    /// Largest body (and, separately, header block) accepted; a bigger answer fails (4 MiB unless changed).
    void setMaxResponseBytes(std::size_t bytes) { m_maxResponseBytes = bytes; }
    std::size_t getMaxResponseBytes() const { return m_maxResponseBytes; }

    /// Requests sent and not yet handed to their callbacks.
    std::size_t pendingCount() const;
    /// Stops the worker, abandoning transfers in flight, and drops every pending request without
    /// calling back, releasing the requests and their targets. Game thread only.
    void shutdown();
    /// Whether shutdown() has run.
    bool isShutDown() const { return m_shutDown; }

private:
    void workerLoop();
    void deliverFinished();
    void stopWorker();

    long m_defaultConnectTimeoutMs = 10000;
    long m_defaultTimeoutMs = 30000;
    std::size_t m_maxResponseBytes = 4u << 20;

    mutable std::mutex m_mutex;
    std::deque<std::unique_ptr<HttpTransfer>> m_queued;    // sent, not yet picked up by the worker
    std::deque<std::unique_ptr<HttpTransfer>> m_finished;  // done, waiting for the game thread
    std::size_t m_pending = 0;  // game thread only: sent and not yet delivered or dropped
    bool m_stopping = false;
    void* m_multi = nullptr;  // the worker's CURLM, kept opaque to spare includers curl.h
    std::thread m_worker;
    int m_frameHook = 0;
    bool m_shutDown = false;
};

} // namespace engine
