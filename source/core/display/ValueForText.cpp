#include "core/display/ValueForText.h"

#include <cmath>
#include <limits>
#include <vector>

// A display text is a function of the value that a converter computes but does not invert.
// So the value of a text is searched for: the converter's texts on a grid over the range,
// then, between neighbouring grid points whose numbers enclose the typed number, a
// bisection to the edge where the text changes.

namespace Halvorn
{
namespace
{
// Grid steps over 0..1: finer than the narrowest run of values that share a text without a
// number of its own (a mix "30/70" is one hundredth wide); numbers are found by bisection.
constexpr int kGridSteps = 128;
// Halvings of a grid interval: far below the spacing of floats near any value but 0.
constexpr int kMaxBisections = 40;
constexpr float kCentre = 0.5f;

/** What kind of number a display text shows; a bare number may stand for any of them. */
enum class Quantity
{
    any,
    time,
    frequency,
    pitch,
    level,
    percent,
    beats
};

/** A text read as a number, in its quantity's base unit (ms, Hz, semitones, dB, %, beats). */
struct Reading
{
    double number;
    Quantity quantity;
};

struct Unit
{
    const char* text;
    Quantity quantity;
    double scale;
};

// The units the display texts use, in lower case.
const Unit units[] = {
    { "", Quantity::any, 1.0 },
    { "us", Quantity::time, 0.001 },
    { "ms", Quantity::time, 1.0 },
    { "s", Quantity::time, 1000.0 },
    { "hz", Quantity::frequency, 1.0 },
    { "khz", Quantity::frequency, 1000.0 },
    { "st", Quantity::pitch, 1.0 },
    { "oct", Quantity::pitch, 12.0 },
    { "ct", Quantity::pitch, 0.01 },
    { "db", Quantity::level, 1.0 },
    { "%", Quantity::percent, 1.0 },
    { "bt", Quantity::beats, 1.0 },
};

/** The text in lower case without blanks, as texts are compared. */
juce::String normalise (const juce::String& text)
{
    return text.toLowerCase().removeCharacters (" \t\r\n");
}

/** A normalised text read as a number with its unit; words that stand for a number ("off",
    "inf", "-inf db") count as one. Nothing for any other text ("1/8", "high shelf"). */
std::optional<Reading> readNumber (const juce::String& text)
{
    constexpr auto infinity = std::numeric_limits<double>::infinity();

    if (text == "off")
        return Reading{ 0.0, Quantity::any };

    if (text == "inf" || text == "+inf" || text == "-inf")
        return Reading{ text.startsWithChar ('-') ? -infinity : infinity, Quantity::any };

    if (text == "-infdb")
        return Reading{ -infinity, Quantity::level };

    auto p = text.getCharPointer();
    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    const auto numberStart = p;
    int digits = 0, points = 0;

    for (; ! p.isEmpty() && (juce::CharacterFunctions::isDigit (*p) || *p == '.'); ++p)
        (*p == '.' ? points : digits) += 1;

    if (digits == 0 || points > 1)
        return std::nullopt;

    const auto magnitude = juce::String (numberStart, p).getDoubleValue();
    const juce::String unitText (p);

    for (const auto& unit : units)
        if (unitText == unit.text)
            return Reading{ (negative ? -magnitude : magnitude) * unit.scale, unit.quantity };

    return std::nullopt;
}

bool areComparable (Quantity a, Quantity b)
{
    return a == Quantity::any || b == Quantity::any || a == b;
}

/** A run of values that all show one text. */
struct Run
{
    float start, end;

    bool contains (float v) const
    {
        return start <= v && v <= end;
    }

    float distanceTo (float v) const
    {
        return contains (v) ? 0.0f : std::min (std::abs (v - start), std::abs (v - end));
    }
};

class TextSearch
{
public:
    TextSearch (const StringConvert& converter, const juce::String& typed)
        : convert (converter)
        , wanted (normalise (typed))
        , wantedNumber (readNumber (wanted))
    {
    }

    std::optional<float> find (float currentValue)
    {
        if (wanted.isEmpty())
            return std::nullopt;

        if (std::isfinite (currentValue) && textAt (currentValue) == wanted)
            return currentValue;

        for (int i = 0; i <= kGridSteps; ++i)
        {
            const auto v = (float) i / (float) kGridSteps;
            grid.push_back ({ v, textAt (v) });
        }

        findCandidates();

        // The typed text itself, else its number in another form, else the nearest number.
        auto& seeds = ! sameText.empty() ? sameText : ! sameNumber.empty() ? sameNumber
                                                                           : nearestNumber;
        std::vector<Run> runs;

        for (const auto seed : seeds)
        {
            bool known = false;

            for (const auto& run : runs)
                known = known || run.contains (seed);

            if (! known)
                runs.push_back (findRun (seed));
        }

        if (runs.empty())
            return std::nullopt;

        auto chosen = runs.front();

        for (const auto& run : runs)
            if (run.distanceTo (currentValue) < chosen.distanceTo (currentValue))
                chosen = run;

        if (chosen.contains (currentValue))
            return currentValue;

        for (const float special : { 0.0f, kCentre, 1.0f })
            if (chosen.contains (special))
                return special;

        const auto middle = chosen.start + (chosen.end - chosen.start) * 0.5f;
        return textAt (middle) == textAt (chosen.start) ? middle : chosen.start;
    }

private:
    struct Point
    {
        float value;
        juce::String text;
    };

    juce::String textAt (float v) const
    {
        return normalise (convert.convert (v));
    }

    /** The number that text shows, when it can be compared with the typed one. */
    std::optional<double> comparableNumber (const juce::String& text) const
    {
        const auto reading = readNumber (text);

        if (! reading || ! wantedNumber || ! areComparable (reading->quantity, wantedNumber->quantity))
            return std::nullopt;

        return reading->number;
    }

    void findCandidates()
    {
        std::vector<float> probes;

        for (const auto& point : grid)
            probes.push_back (point.value);

        if (wantedNumber)
        {
            const auto target = wantedNumber->number;

            for (size_t i = 0; i + 1 < grid.size(); ++i)
            {
                const auto a = comparableNumber (grid[i].text), b = comparableNumber (grid[i + 1].text);

                if (a && b && grid[i].text != grid[i + 1].text && std::min (*a, *b) <= target && target <= std::max (*a, *b))
                {
                    probes.push_back (findEdge (grid[i].value, grid[i + 1].value, *a <= *b, true));
                    probes.push_back (findEdge (grid[i].value, grid[i + 1].value, *a <= *b, false));
                }
            }
        }

        double nearestDistance = std::numeric_limits<double>::infinity();

        for (const auto v : probes)
        {
            const auto text = textAt (v);

            if (text == wanted)
            {
                sameText.push_back (v);
            }
            else if (const auto number = comparableNumber (text))
            {
                const auto distance = std::abs (*number - wantedNumber->number);

                if (distance == 0.0)
                    sameNumber.push_back (v);

                if (distance < nearestDistance)
                    nearestNumber.clear();

                if (distance <= nearestDistance)
                {
                    nearestDistance = distance;
                    nearestNumber.push_back (v);
                }
            }
        }
    }

    /** Between lo and hi, whose numbers enclose the typed one and rise (or fall) from lo to
        hi: the first value whose number reaches it (lowerEdge) or the last that does not
        pass it. */
    float findEdge (float lo, float hi, bool rising, bool lowerEdge) const
    {
        const auto target = wantedNumber->number;
        const auto isBefore = [&] (float v)
        {
            const auto number = comparableNumber (textAt (v));

            if (! number)
                return false;

            const auto past = rising ? *number - target : target - *number;
            return lowerEdge ? past < 0.0 : past <= 0.0;
        };

        if (! isBefore (lo))
            return lo;

        if (isBefore (hi))
            return hi;

        for (int i = 0; i < kMaxBisections; ++i)
        {
            const auto middle = lo + (hi - lo) * 0.5f;

            if (middle <= lo || middle >= hi)
                break;

            (isBefore (middle) ? lo : hi) = middle;
        }

        return lowerEdge ? hi : lo;
    }

    /** The run of values around seed that show seed's text, up to the first grid point on
        each side that shows another and then to the edge between them. */
    Run findRun (float seed) const
    {
        const auto text = textAt (seed);
        Run run{ seed, seed };

        for (const bool upwards : { false, true })
        {
            auto& edge = upwards ? run.end : run.start;
            std::optional<float> other;

            for (const auto& point : grid)
            {
                if (upwards ? point.value <= seed : point.value >= seed)
                    continue;

                if (point.text != text)
                {
                    if (! other || std::abs (point.value - seed) < std::abs (*other - seed))
                        other = point.value;
                }
            }

            // The last grid point with the text before the other one, or the seed itself.
            for (const auto& point : grid)
                if (point.text == text && (upwards ? point.value > edge : point.value < edge) && (! other || (upwards ? point.value < *other : point.value > *other)))
                    edge = point.value;

            if (! other)
            {
                edge = upwards ? 1.0f : 0.0f;
                continue;
            }

            auto inside = edge, outside = *other;

            for (int i = 0; i < kMaxBisections; ++i)
            {
                const auto middle = inside + (outside - inside) * 0.5f;

                if (middle == inside || middle == outside)
                    break;

                (textAt (middle) == text ? inside : outside) = middle;
            }

            edge = inside;
        }

        return run;
    }

    const StringConvert& convert;
    const juce::String wanted;
    const std::optional<Reading> wantedNumber;
    std::vector<Point> grid;
    std::vector<float> sameText, sameNumber, nearestNumber;
};
} // namespace

std::optional<float> findValueForText (const StringConvert& convert, const juce::String& typed, float currentValue)
{
    return TextSearch (convert, typed).find (currentValue);
}

} // namespace Halvorn
