#include "RigSample.h"

#include "calibration/DustDistribution.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace corvane::sim {

namespace {
// A rig of clean fluid still brings a few particles.
constexpr double cleanFluid = 0.002; // mg/l
// Nominal optics: threshold 100 stands for 4 µm(c); instruments differ by up
// to a tenth, which is what a calibration finds out.
constexpr double nominalOptics = 0.4;
constexpr double opticsSpread = 0.1;
constexpr double sampleNoise = 0.01; // relative standard deviation of a sample's counts
} // namespace

RigSample::RigSample(double concentration, std::uint32_t seed, std::size_t channels)
    : random_(seed), concentration_(concentration), noise_(channels, 1.0) {
    Q_ASSERT(channels > 0 && channels % channelsPerSensor == 0);
    std::uniform_real_distribution<double> spread(-opticsSpread, opticsSpread);
    optics_.resize(channels / channelsPerSensor);
    for (double& optics : optics_)
        optics = nominalOptics * (1 + spread(random_));
    draw();
}

void RigSample::draw() {
    std::normal_distribution<double> noise(1.0, sampleNoise);
    for (double& n : noise_)
        n = std::clamp(noise(random_), 0.9, 1.1);
    std::uniform_int_distribution<int> jitter(-20, 20);
    readings_.ledPhotocurrentNa = ledNominal_ + jitter(random_);
    readings_.pumpCurrentSamplingMa = 120 + jitter(random_) / 4;
    readings_.pumpCurrentEmptyingMa = 140 + jitter(random_) / 4;
    readings_.noiseLevel = static_cast<unsigned>(45 + jitter(random_) / 4);
    readings_.flowMlMin = 150 + jitter(random_) / 4;
}

double RigSample::sizeAt(unsigned threshold, std::size_t channel) const {
    return optics_.at(channel / channelsPerSensor) * std::sqrt(double(threshold));
}

std::uint32_t RigSample::count(std::size_t channel, unsigned threshold) const {
    const double perHundredMl =
        cal::DustDistribution::countsPer100ml(sizeAt(threshold, channel), concentration_ + cleanFluid);
    const double c = std::floor(perHundredMl * noise_.at(channel));
    return static_cast<std::uint32_t>(std::clamp(c, 0.0, 4294967295.0));
}

} // namespace corvane::sim
