#pragma once

// A sound output that passes everything on to another and tells what the
// drive asked of it: how often it dropped what was queued, and whether it is
// corked (paused) now.

#include "drive/audio/AudioSink.h"

#include <memory>
#include <string>
#include <utility>

namespace spindl::test {

class SinkProbe final : public AudioSink {
public:
    explicit SinkProbe(std::unique_ptr<AudioSink> inner) : inner_(std::move(inner)) {}

    bool start(FrameSupplier& supplier) override { return inner_->start(supplier); }
    void setPaused(bool paused) override
    {
        corked_ = paused;
        inner_->setPaused(paused);
    }
    void discard() override
    {
        ++discards_;
        inner_->discard();
    }
    std::int64_t heardIndex() override { return inner_->heardIndex(); }
    std::string lastError() const override { return inner_->lastError(); }

    int discards() const { return discards_; }
    bool corked() const { return corked_; }

private:
    std::unique_ptr<AudioSink> inner_;
    int discards_ = 0;
    bool corked_ = true; // a stream starts paused
};

} // namespace spindl::test
