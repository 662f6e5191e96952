#pragma once

// A sound output that passes everything on to another and tells what the
// drive asked of it: how often it dropped what was queued, and whether it is
// corked (paused) now.

#include "drive/audio/AudioSink.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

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
    void setTitle(const std::string& title) override
    {
        titles_.push_back(title);
        inner_->setTitle(title);
    }

    int discards() const { return discards_; }
    bool corked() const { return corked_; }
    // Every title the stream was given, in order.
    const std::vector<std::string>& titles() const { return titles_; }

private:
    std::unique_ptr<AudioSink> inner_;
    int discards_ = 0;
    bool corked_ = true; // a stream starts paused
    std::vector<std::string> titles_;
};

} // namespace spindl::test
