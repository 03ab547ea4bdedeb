#pragma once

// A small TCP server on loopback that stands in for the sonar's command
// service in tests: it splits the byte stream into command frames, records
// them, and answers each as the test told it to.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string &text);
Bytes ackBytes();

class ScriptedPeer {
public:
    // What the peer does with one frame: wait, send (nothing when empty),
    // wait again, send a second piece, then reset the connection if asked.
    struct Answer {
        int delayMs = 0;
        Bytes reply;
        int laterDelayMs = 0;
        Bytes laterReply;
        bool resetAfter = false;
    };
    static Answer ack() { return reply(ackBytes()); }
    static Answer silent() { return Answer {}; }
    static Answer reply(Bytes bytes, int delayMs = 0)
    {
        Answer a;
        a.delayMs = delayMs;
        a.reply = std::move(bytes);
        return a;
    }

    // Listens on address:port (port 0: any free one).
    explicit ScriptedPeer(uint16_t port = 0, const std::string &address = "127.0.0.1");
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer &) = delete;
    ScriptedPeer &operator=(const ScriptedPeer &) = delete;

    bool listening() const { return m_listenFd >= 0; }
    uint16_t port() const { return m_port; }

    // Answers: first the queue, then the one set for the code, then the default
    // (the acknowledgement; silence for the version query and image frames).
    void queueAnswer(Answer a);
    void setAnswer(uint8_t code, Answer a);
    void setDefaultAnswer(Answer a);
    // Frames of one length whatever their code (0: by code, the default).
    void setFixedFrameLength(std::size_t length);
    // A slow head: waits this long after each read of the connection (at
    // most 64 KiB), so a large image takes seconds to arrive.
    void setReadPauseMs(int milliseconds);

    // Sends bytes now, unasked, on the open connection.
    bool sendNow(const Bytes &bytes);
    // Drops the open connection with a reset, as a head that lost power would.
    void resetConnection();

    std::vector<Bytes> frames() const;
    // When each frame arrived, in the order of frames().
    std::vector<std::chrono::steady_clock::time_point> frameTimes() const;
    bool waitForFrames(std::size_t count, int timeoutMs) const;
    int connections() const;
    int closedByClient() const;
    bool waitForClientClose(int count, int timeoutMs) const;
    std::string clientAddress() const;

private:
    void loop();
    void takeFrames(int fd, Bytes &pending);
    Answer answerFor(uint8_t code);
    void play(int fd, const Answer &a);
    void resetNow();

    int m_listenFd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_running { true };
    std::atomic<bool> m_resetRequested { false };
    std::thread m_thread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    int m_clientFd = -1;
    std::vector<Bytes> m_frames;
    std::vector<std::chrono::steady_clock::time_point> m_frameTimes;
    std::deque<Answer> m_queue;
    std::map<uint8_t, Answer> m_byCode;
    Answer m_default = ack();
    std::atomic<std::size_t> m_fixedFrameLength { 0 };
    std::atomic<int> m_readPauseMs { 0 };
    int m_connections = 0;
    int m_closedByClient = 0;
    std::string m_clientAddress;
};
