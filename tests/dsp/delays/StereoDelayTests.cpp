#include "dsp/DspTestUtils.h"
#include "dsp/delays/FeedbackDelay.h"
#include "dsp/mapping/Gain.h"
#include "dsp/delays/StereoDelay.h"

#include <gtest/gtest.h>

#include <random>

using namespace SPKit;
using namespace SPKitTest;

namespace
{
constexpr int kBlock = 256;

/** White noise between -1 and 1 from a fixed seed. */
class NoiseSource : public Base
{
public:
    void process (float* buffer, int n) override
    {
        for (int i = 0; i < n; ++i)
            buffer[i] = distribution (generator);
    }

private:
    std::minstd_rand generator{ 1 };
    std::uniform_real_distribution<float> distribution{ -1.0f, 1.0f };
};

/** A stereo delay with an input and a unit-gain loop per channel, as the voice's high-pass delay
    is built; the channels are pulled left first, like the voice does. */
struct StereoDelayRig
{
    StereoDelayRig (Processor& left, Processor& right)
    {
        for (int c = 0; c < 2; ++c)
        {
            delay.getChannel (c)->setInput (c == 0 ? &left : &right);
            delay.getChannel (c)->setFeedbackLoop (&loops[c], &loops[c]);
        }
    }

    void setLengths (int length)
    {
        delay.getChannel (0)->setDelayLength (length);
        delay.getChannel (1)->setDelayLength (length);
    }

    void setFeedback (float level)
    {
        delay.getChannel (0)->setFeedbackLevel (level);
        delay.getChannel (1)->setFeedbackLevel (level);
    }

    /** Pulls n samples of both channels in blocks. */
    void pull (int n)
    {
        left.assign ((size_t) n, 0.0f);
        right.assign ((size_t) n, 0.0f);

        for (int done = 0; done < n; done += kBlock)
        {
            const int count = std::min (kBlock, n - done);
            delay.getChannel (0)->process (left.data() + done, count);
            delay.getChannel (1)->process (right.data() + done, count);
        }
    }

    StereoDelay delay;
    Gain loops[2];
    std::vector<float> left, right;
};
}

TEST (StereoDelay, NewPairDelaysBothChannelsBy1000Samples)
{
    StereoDelay delay;
    EXPECT_EQ (delay.getChannel (0)->getDelayLength(), 1000);
    EXPECT_EQ (delay.getChannel (1)->getDelayLength(), 1000);
    EXPECT_TRUE (delay.invariant());
}

TEST (StereoDelay, CrossFeedAddsAShareOfEachChannelToTheOther)
{
    struct Case
    {
        float crossFeed; // negative: the new pair's own level
        float feedback;
        float amplitude;
        float left1, right1, left2, right2; // first and second repeat, relative to the amplitude
    };

    // With feedback, a repeat is written back as well: the left line holds f, the right f·c, so
    // the second repeat is f + c·f·c on the left and f·c + c·f on the right.
    const Case cases[] = {
        { -1.0f, 0.0f, 1.0f, 1.0f, 0.25f, 0.0f, 0.0f },
        { 0.2f, 0.0f, 1.0f, 1.0f, 0.2f, 0.0f, 0.0f },
        { 0.0f, 0.5f, 1.0f, 1.0f, 0.0f, 0.5f, 0.0f },
        { 0.25f, 0.5f, 1.0f, 1.0f, 0.25f, 0.53125f, 0.25f },
        { 0.25f, 0.5f, 6.0f, 1.0f, 0.25f, 0.53125f, 0.25f }, // loud, still below the loop's limit
    };

    constexpr int length = 300;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("cross-feed " + std::to_string (c.crossFeed) + ", feedback " + std::to_string (c.feedback));
        std::vector<float> leftSignal ((size_t) (3 * length + 1), 0.0f);
        leftSignal[0] = c.amplitude;
        SequenceSource left (leftSignal);
        ConstantSource right (0.0f);
        StereoDelayRig rig (left, right);
        rig.setLengths (length);
        rig.setFeedback (c.feedback);

        if (c.crossFeed >= 0.0f)
            rig.delay.setCrossFeedLevel (c.crossFeed);

        rig.pull (3 * length);

        EXPECT_EQ (rig.left[length], c.amplitude * c.left1);
        EXPECT_EQ (rig.right[length], c.amplitude * c.right1);
        EXPECT_EQ (rig.left[2 * length], c.amplitude * c.left2);
        EXPECT_EQ (rig.right[2 * length], c.amplitude * c.right2);
        EXPECT_EQ (rig.left[length - 1], 0.0f);
        EXPECT_EQ (rig.right[length + 1], 0.0f);
    }
}

TEST (StereoDelay, PullingOneChannelTwiceInABlockReturnsItsBlockTwice)
{
    std::vector<float> leftSignal (2 * kBlock, 0.0f);
    leftSignal[0] = 1.0f;
    SequenceSource left (leftSignal);
    ConstantSource right (0.0f);
    StereoDelayRig rig (left, right);
    rig.setLengths (kBlock);
    rig.pull (kBlock);

    // The impulse comes back at the start of the second block, 1 on the left and 0.25 on the
    // right; asking for the left channel twice gives the left block twice.
    std::vector<float> first (kBlock), second (kBlock);
    rig.delay.process (first.data(), kBlock, 0);
    rig.delay.process (second.data(), kBlock, 0);

    EXPECT_EQ (first[0], 1.0f);
    EXPECT_EQ (second, first);

    // The pair then waits for a new block: the next first pull computes it.
    rig.delay.process (first.data(), kBlock, 1);
    EXPECT_EQ (first[0], 0.0f);
}

TEST (DelayStability, WhiteNoiseWithFullFeedbackStaysFinite)
{
    const ScopedFlushToZero ftz;
    constexpr int tenSeconds = 441000;

    // Feedback 1 with cross-feed makes the stereo loop gain exceed 1, the runaway case: it has to
    // settle below the loop's limit plus the cross-fed share.
    constexpr float loopCeiling = 16.0f;
    constexpr float crossFeed = 0.25f;

    for (const int length : { FeedbackDelay::kMinDelayLength, 441000 })
    {
        SCOPED_TRACE (length);
        NoiseSource leftNoise, rightNoise;
        StereoDelayRig rig (leftNoise, rightNoise);
        rig.setLengths (length);
        rig.setFeedback (1.0f);
        rig.delay.setCrossFeedLevel (crossFeed);
        rig.pull (tenSeconds);

        EXPECT_TRUE (allFinite (rig.left));
        EXPECT_TRUE (allFinite (rig.right));

        float peak = 0.0f;
        for (size_t i = 0; i < rig.left.size(); ++i)
            peak = std::max ({ peak, std::abs (rig.left[i]), std::abs (rig.right[i]) });

        EXPECT_LE (peak, loopCeiling * (1.0f + crossFeed));

        NoiseSource noise;
        Gain loop;
        FeedbackDelay single;
        single.setInput (&noise);
        single.setFeedbackLoop (&loop, &loop);
        single.setFeedbackLevel (1.0f);
        single.setDelayLength (length);
        std::vector<float> out (kBlock);
        bool finite = true;

        for (int done = 0; done < tenSeconds; done += kBlock)
        {
            single.process (out.data(), kBlock);
            finite = finite && allFinite (out);
        }

        EXPECT_TRUE (finite);
    }
}
