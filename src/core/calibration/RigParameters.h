#pragma once
// The calibration rig record: one per program, shared by every open
// calibration window, so that all of them show and edit the same rig. A
// rig turns a measured fluid level into a volume with two constants M and C
// (Volume = C - M * level); a rig with a digital volume output uses M = -1
// and C = 0, so that the "level" typed in is the volume itself.

#include <QString>

#include <array>
#include <optional>

namespace corvane::cal {

// The eight channel sizes of every calibration, in µm(c).
inline constexpr std::array<double, 8> calibrationSizes{4, 6, 14, 21, 25, 38, 50, 70};

struct RigParameters {
    // Limits of the rig dialog: wider values are typing mistakes.
    static constexpr double multLimit = 2.0;
    static constexpr double constantLimit = 1000.0;
    static inline const QString unsetIdentifier = QStringLiteral("NO RIG PARAMETERS");

    double meas_init_level = 0;
    double calc_init_volume = 0;
    double desired_concentration = 16;
    double calc_qty_add = 0;
    double meas_qty_add = 0;
    double meas_final_level = 0;
    double calc_volume = 0;
    double calc_concentration = 16;
    double rig_param_volume_mult = 0;
    double rig_param_volume_constant = 0;
    QString rig_param_identifier = unsetIdentifier;
    double rig_cleanliness_count = 0;
    std::array<double, 8> reference_counts{};
    bool use_custom_distribution = false;
    bool bottled_reference_fluid = false;

    // Litres in the tank at `level` mm (or at `level` litres on a rig with
    // a volume output).
    double volume_for_level(double level) const;

    // The Apply of the rig group: the initial volume and the dust to add
    // for the desired concentration, the final volume and the concentration
    // reached. A rig that gives no volume leaves an infinite or not-a-number
    // concentration, which the target check refuses before a calibration
    // writes anything.
    void apply();

    // Why M and C cannot describe a rig, or nothing when they can: each must
    // be a finite number within the dialog's limits, and M = C = 0 (a volume
    // of 0 at every level, the state of a computer that never had a rig
    // entered) is refused as well.
    static std::optional<QString> checkRig(double mult, double constant);
};

} // namespace corvane::cal
