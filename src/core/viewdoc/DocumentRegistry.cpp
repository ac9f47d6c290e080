/*
 * Keeps raw pointers to the open documents. RegisteredDocument, as a friend, adds and removes
 * itself. broadcast hands a hint to each document that is still registered.
 */
#include "viewdoc/DocumentRegistry.h"

#include "viewdoc/RegisteredDocument.h"

#include <algorithm>
#include <stdexcept>

namespace corvane {

void DocumentRegistry::broadcast(Hint hint) const {
    if (hint != Hint::TestsChanged && hint != Hint::RigRecordChanged)
        throw std::invalid_argument("only hints 2 and 12 go to every document");
    // A copy: a view may close its document while it handles the hint.
    const std::vector<RegisteredDocument*> documents = documents_;
    for (RegisteredDocument* d : documents) {
        // A document closed by an earlier one's handling is no longer listed, so it is skipped.
        if (std::find(documents_.begin(), documents_.end(), d) != documents_.end())
            d->update_all_views(hint);
    }
}

void DocumentRegistry::add(RegisteredDocument* document) { documents_.push_back(document); }

void DocumentRegistry::remove(RegisteredDocument* document) {
    // Drops every copy of the pointer. An unknown pointer changes nothing.
    documents_.erase(std::remove(documents_.begin(), documents_.end(), document), documents_.end());
}

} // namespace corvane
