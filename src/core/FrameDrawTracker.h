#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Follows each formed frame to the screen: drawn when the scene presented
// it, skipped when it was replaced before the scene took it (processing had
// a newer one, or a newer picture reached the item before the scene drew)
// or when the window was not showing. GUI thread only, except picturePainted,
// which the scene graph may call from its render thread while the GUI thread
// waits for it.
//
// formed == drawn + skipped + the one frame (if any) on its way.
class FrameDrawTracker {
public:
    using Clock = std::function<int64_t()>; // monotonic nanoseconds
    static int64_t steadyNs();
    static constexpr std::size_t kLatencyCapacity = 4096;

    explicit FrameDrawTracker(Clock clock = &FrameDrawTracker::steadyNs);

    // Processing formed n frames that a newer one replaced before the scene took them.
    void framesReplacedBeforeScene(uint64_t n);
    // The next picture the image item gets is a frame whose last datagram
    // arrived at lastDatagramNs (0: unknown); other pictures are redraws.
    void nextPictureIsFrame(int64_t lastDatagramNs);
    // The image item got its next picture.
    void pictureArrived(bool windowShowing);
    // The scene graph took the item's latest picture into the frame it renders.
    void picturePainted();
    // The window presented the frame it rendered.
    void frameSwapped();

    uint64_t formed() const { return m_formed; }
    uint64_t drawn() const { return m_drawn; }
    uint64_t skipped() const { return m_skipped; }

    struct Latency {
        std::size_t count = 0;
        double medianMs = 0;
        double p99Ms = 0;
    };
    // Last datagram to presentation, over the frames drawn since the last call.
    Latency takeLatency();

private:
    struct Frame {
        bool present = false;
        int64_t lastDatagramNs = 0;
    };
    void finishDrawn(const Frame &frame, int64_t nowNs);

    Clock m_clock;
    uint64_t m_formed = 0;
    uint64_t m_drawn = 0;
    uint64_t m_skipped = 0;
    bool m_expectFrame = false;
    int64_t m_expectedStamp = 0;
    Frame m_arrived; // in the item, not yet taken by the scene graph
    Frame m_painted; // taken by the scene graph, not yet presented
    std::vector<uint32_t> m_latencyUs; // allocated once; the newest when full
    std::size_t m_latencyNext = 0;
    std::vector<uint32_t> m_sorted;
};
