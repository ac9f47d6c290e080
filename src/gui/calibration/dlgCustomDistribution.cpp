/*
 * Edits the eight reference counts in a cal::CustomDistribution copy made from the rig record, and
 * writes back to the rig only on a successful OK. showCounts pushes the entry's counts into the
 * edits. readCounts parses each edit in the C locale into the entry and stops at the first one
 * that holds no number. accept then asks the entry to store itself into the rig and, if a reason
 * comes back, shows it in the red label instead of closing.
 */
#include "calibration/dlgCustomDistribution.h"

#include "text/Str.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::gui {

dlgCustomDistribution::dlgCustomDistribution(cal::RigParameters& rig, QWidget* parent)
    : QDialog(parent), rig_(rig), entry_(rig), error_(new QLabel(this)) {
    setWindowTitle(builtinText(Str::CustomDistributionTitle));
    auto* intro = new QLabel(builtinText(Str::CustomDistributionText), this);
    intro->setWordWrap(true);
    auto* grid = new QGridLayout;
    // Row 1 holds this label and then one edit per size in columns 1 to 8; row 0 holds the size
    // headings above the edits.
    grid->addWidget(new QLabel(tr("Reference Counts per 100ml"), this), 1, 0);
    for (std::size_t i = 0; i < counts_.size(); ++i) {
        const int column = static_cast<int>(i) + 1;
        auto* heading = new QLabel(QStringLiteral("%1um(c)").arg(cal::calibrationSizes[i]), this);
        heading->setAlignment(Qt::AlignCenter);
        counts_[i] = new QLineEdit(this);
        counts_[i]->setObjectName(QStringLiteral("count%1").arg(i));
        // Wide enough for eight digits in the edit's current font.
        counts_[i]->setMinimumWidth(counts_[i]->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
        grid->addWidget(heading, 0, column);
        grid->addWidget(counts_[i], 1, column);
    }
    auto* preset = new QPushButton(tr("&Preset to Vellor LOT 30D"), this);
    preset->setObjectName(QStringLiteral("preset"));
    // Never becomes the default button, so Enter in an edit goes to OK and not to the preset.
    preset->setAutoDefault(false);
    connect(preset, &QPushButton::clicked, this, [this] {
        entry_.presetVellorLot30D();
        showCounts();
    });
    error_->setObjectName(QStringLiteral("error"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #b00020;"));
    error_->setVisible(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &dlgCustomDistribution::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(grid);
    layout->addWidget(preset, 0, Qt::AlignLeft);
    layout->addWidget(error_);
    layout->addWidget(buttons);
    // The wrapped text takes the height its lines need at the width the
    // counts take, not the width it would like.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    showCounts();
}

void dlgCustomDistribution::showCounts() {
    for (std::size_t i = 0; i < counts_.size(); ++i)
        counts_[i]->setText(QString::number(entry_.counts()[i], 'g', 10));
}

bool dlgCustomDistribution::readCounts() {
    for (std::size_t i = 0; i < counts_.size(); ++i) {
        bool ok = false;
        // The C locale makes '.' the decimal point whatever the user's locale; an empty or
        // non-numeric text sets ok to false.
        const double count = QLocale::c().toDouble(counts_[i]->text().trimmed(), &ok);
        if (!ok) {
            counts_[i]->setFocus();
            counts_[i]->selectAll();
            return false;
        }
        // Counts before a failing edit are already in entry_, but the rig itself changes only
        // through store in accept.
        entry_.setCount(i, count);
    }
    return true;
}

void dlgCustomDistribution::accept() {
    // An edit without a number keeps the focus, selected for typing anew.
    if (!readCounts())
        return;
    // A returned reason keeps the dialog open and shows that reason; no reason means the counts
    // went into the rig.
    if (const std::optional<QString> fault = entry_.store(rig_)) {
        error_->setText(*fault);
        error_->setVisible(true);
        return;
    }
    QDialog::accept();
}

} // namespace corvane::gui
