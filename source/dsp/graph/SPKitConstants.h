#pragma once

namespace SPKit
{

/** Audio samples per control sample: control inputs run at one eighth of their consumer's rate. */
constexpr int kControlRateFactor = 8;

/** The factor that turns a consumer's rate into the rate of its control producers. */
constexpr float kControlRateScale = 0.125f;

/** The most samples any unit is asked for in one pull, and the size of a new work buffer. */
constexpr int kMaxBlockSize = 256;

/** The most inputs a summing or multiplying unit holds. */
constexpr int kMaxInputs = 256;

/** Sampling rate of a new unit, in Hz, until its consumer passes the real one. */
constexpr float kDefaultSamplingRate = 44100.0f;

/** Alignment of work buffers in bytes, so that loops over them can run four floats at a time. */
constexpr int kBufferAlignment = 16;

/** Marks control values never written: a unit only reads them once a control input is linked. */
constexpr float kUnsetControlValue = -10000000.0f;

}
