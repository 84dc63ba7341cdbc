/*
 * Swaps the store's condition values and its rounding flag between two states held by the step,
 * the new one on redo and the old one on undo.
 */
#include "docview/cconditionsstep.h"

#include <utility>

namespace tessaro {

// The old state is copied from the store here, so create the step before the store changes.
CConditionsStep::CConditionsStep(CSiaStore& store, std::vector<CSiaCondition> listNew,
                                 bool bNewRound, const QString& strName)
    : QUndoCommand(strName), m_store(store), m_listOld(store.m_listConditions),
      m_bOldRound(store.m_bRoundTo5Rappen), m_listNew(std::move(listNew)), m_bNewRound(bNewRound) {}

void CConditionsStep::redo() {
    TakeConditionValues(m_store.m_listConditions, m_listNew);
    m_store.m_bRoundTo5Rappen = m_bNewRound;
}

void CConditionsStep::undo() {
    TakeConditionValues(m_store.m_listConditions, m_listOld);
    m_store.m_bRoundTo5Rappen = m_bOldRound;
}

} // namespace tessaro
