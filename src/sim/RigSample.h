#pragma once
// A simulated counter fed from a calibration rig: the counts of each channel
// follow the test dust's size distribution at the rig's concentration, seen
// through the instrument's optics, which turn a threshold into the particle
// size it stands for. A higher threshold stands for a larger size and so
// never counts more. Each test draws a new sample with a little noise of its
// own per channel (seeded, so runs repeat); counting the last sample again
// with other thresholds applies the same noise, as a recount of stored
// pulse heights would. The noise measurement, the LED photocurrent and the
// pump currents or the flow a calibration reads come from here too.
//
// Thresholds are given as numbers, so that every family can use it: eight
// size channels behind one sensor (KVT3 thresholds, WQN levels), or the
// KVT2's sixteen, the first eight behind its spot laser and the others
// behind its line laser. Each sensor has optics of its own, so that a
// calibration has to find each laser's thresholds on their own.

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace corvane::sim {

class RigSample {
public:
    static constexpr std::size_t channelsPerSensor = 8;
    using Thresholds = std::array<unsigned, channelsPerSensor>;
    using Counts = std::array<std::uint32_t, channelsPerSensor>;

    struct Readings {
        int ledPhotocurrentNa = 0;
        int pumpCurrentSamplingMa = 0;
        int pumpCurrentEmptyingMa = 0;
        unsigned noiseLevel = 0;
        int flowMlMin = 0; // of an inline unit's sensor
    };

    // `channels` is a whole number of sensors' channels (8 or 16).
    RigSample(double concentration, std::uint32_t seed, std::size_t channels = channelsPerSensor);

    std::size_t channels() const { return noise_.size(); }

    // The rig's dust concentration in mg/l (0: clean fluid).
    void setConcentration(double mgPerLitre) { concentration_ = mgPerLitre; }
    double concentration() const { return concentration_; }

    // The LED photocurrent (nA) the instrument reads, about: a new LED
    // gives less than an aged one whose drive was raised.
    void setLedPhotocurrent(int nA) { ledNominal_ = nA; }

    // A test draws a new sample and measures the instrument's readings.
    void draw();
    const Readings& readings() const { return readings_; }

    // The size in µm(c) that `threshold` stands for on the sensor that
    // serves `channel`.
    double sizeAt(unsigned threshold, std::size_t channel = 0) const;
    // What channel `channel` counts per 100 ml of the last sample at `threshold`.
    std::uint32_t count(std::size_t channel, unsigned threshold) const;
    template <std::size_t N>
    std::array<std::uint32_t, N> counts(const std::array<unsigned, N>& thresholds) const {
        std::array<std::uint32_t, N> c{};
        for (std::size_t i = 0; i < N; ++i)
            c[i] = count(i, thresholds[i]);
        return c;
    }

private:
    std::mt19937 random_;
    double concentration_;
    std::vector<double> optics_; // per sensor: µm(c) per square root of a threshold
    std::vector<double> noise_;  // the last sample's factor per channel
    Readings readings_;
    int ledNominal_ = 1850;
};

} // namespace corvane::sim
