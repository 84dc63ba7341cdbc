#pragma once
// The options of Extras > "Preise vorschlagen..." above the price import's
// preview: the latest offer's price or the median of the newest N offers,
// a percentage to add (Teuerung), and rounding to 5 Rappen. Every change
// plans the suggestions again.

#include "library/cpricesuggestion.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace tessaro {

class CSuggestOptionsBox : public QWidget {
    Q_OBJECT

public:
    explicit CSuggestOptionsBox(QWidget* pParent = nullptr);

    // The options shown (the dialog's own box says whether priced lines
    // keep their price); nothing while the percentage is not one.
    std::optional<CSuggestOptions> Options() const;
    // The text of the percentage as typed.
    QString UpliftText() const;

    QRadioButton* LatestButton() const { return m_pLatest; }
    QRadioButton* MedianButton() const { return m_pMedian; }
    QSpinBox* MedianCount() const { return m_pCount; }
    QLineEdit* UpliftEdit() const { return m_pUplift; }
    QCheckBox* RoundFiveBox() const { return m_pRoundFive; }

signals:
    void Changed();

private:
    QRadioButton* m_pLatest;
    QRadioButton* m_pMedian;
    QSpinBox* m_pCount;
    QLineEdit* m_pUplift;
    QCheckBox* m_pRoundFive;
};

} // namespace tessaro
