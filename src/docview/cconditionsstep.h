#pragma once
// One step of the undo stack: a change of the offer's conditions made in
// the conditions dialog (their values, the conditions the user added and
// the rounding to 5 Rappen). Its undo puts back what was before, its redo
// the change; what the store knows of each record (where it lies, what its
// file holds) stays, so that a change undone after a save is saved again.

#include "sia451/csiastore.h"

#include <QUndoCommand>

#include <vector>

namespace tessaro {

class CConditionsStep : public QUndoCommand {
public:
    // The store outlives the step: a new tender empties the stack first.
    CConditionsStep(CSiaStore& store, std::vector<CSiaCondition> listNew, bool bNewRound,
                    const QString& strName);
    void redo() override;
    void undo() override;

private:
    CSiaStore& m_store;
    std::vector<CSiaCondition> m_listOld;
    bool m_bOldRound;
    std::vector<CSiaCondition> m_listNew;
    bool m_bNewRound;
};

} // namespace tessaro
