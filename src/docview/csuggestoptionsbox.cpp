/*
 * Lets the user choose how prices are suggested and turns the state of the widgets into a
 * CSuggestOptions on request. The widgets hold the only state: Options reads them anew at each
 * call, so a receiver of Changed has no copy to keep in step. Changed carries no values and also
 * fires while the percentage is half typed, when Options may return nothing.
 */
#include "docview/csuggestoptionsbox.h"

#include "grid/cresourcetext.h"
#include "res/cresourceids.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace tessaro {

namespace {

// How many of the newest offers the median takes, unless the user says.
constexpr int kDefaultMedianOf = 5;
constexpr int kMostMedianOf = 50;

} // namespace

CSuggestOptionsBox::CSuggestOptionsBox(QWidget* pParent)
    : QWidget(pParent), m_pLatest(new QRadioButton(ResourceText(kIdLibraryLatest), this)),
      m_pMedian(new QRadioButton(ResourceText(kIdLibraryMedian), this)),
      m_pCount(new QSpinBox(this)), m_pUplift(new QLineEdit("0", this)),
      m_pRoundFive(new QCheckBox(ResourceText(kIdLibraryRoundFive), this)) {
    m_pCount->setRange(2, kMostMedianOf);
    m_pCount->setValue(kDefaultMedianOf);
    m_pUplift->setMaximumWidth(fontMetrics().horizontalAdvance("-000.00 %") + 16);
    auto* pUpliftLabel = new QLabel(ResourceText(kIdLibraryUpliftLabel), this);
    pUpliftLabel->setBuddy(m_pUplift);
    auto* pLayout = new QGridLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pLatest, 0, 0, 1, 2);
    pLayout->addWidget(m_pMedian, 1, 0);
    pLayout->addWidget(m_pCount, 1, 1);
    pLayout->addWidget(pUpliftLabel, 2, 0);
    pLayout->addWidget(m_pUplift, 2, 1);
    pLayout->addWidget(m_pRoundFive, 3, 0, 1, 2);
    pLayout->setColumnStretch(2, 1);
    // Set before the signals are connected, so that building the box emits no Changed; the count
    // starts disabled to match.
    m_pLatest->setChecked(true);
    m_pCount->setEnabled(false);
    // The two radio buttons share a parent and so exclude each other: watching the median button
    // alone catches a switch either way and emits Changed once.
    connect(m_pMedian, &QRadioButton::toggled, this, [this](bool bMedian) {
        m_pCount->setEnabled(bMedian);
        emit Changed();
    });
    connect(m_pCount, &QSpinBox::valueChanged, this, &CSuggestOptionsBox::Changed);
    connect(m_pUplift, &QLineEdit::textChanged, this, &CSuggestOptionsBox::Changed);
    connect(m_pRoundFive, &QCheckBox::toggled, this, &CSuggestOptionsBox::Changed);
}

std::optional<CSuggestOptions> CSuggestOptionsBox::Options() const {
    const std::optional<long long> nUplift = ParseUpliftHundredths(m_pUplift->text().toStdString());
    if (!nUplift)
        return std::nullopt;
    CSuggestOptions options;
    // 0 stands for the latest offer; the spin box starts at 2, so a chosen count cannot be
    // mistaken for it.
    options.nMedianOf = m_pMedian->isChecked() ? m_pCount->value() : 0;
    options.nUpliftHundredths = *nUplift;
    options.bRoundToFiveRappen = m_pRoundFive->isChecked();
    return options;
}

QString CSuggestOptionsBox::UpliftText() const {
    return m_pUplift->text();
}

} // namespace tessaro
