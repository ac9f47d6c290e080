#pragma once
// Every open document of every type, so that a change that concerns them all
// (new tests in the database, a changed calibration rig record) reaches each.

#include "viewdoc/Hint.h"

#include <vector>

namespace corvane {

class RegisteredDocument;

class DocumentRegistry {
public:
    DocumentRegistry() = default;
    DocumentRegistry(const DocumentRegistry&) = delete;
    DocumentRegistry& operator=(const DocumentRegistry&) = delete;

    // Sends `hint` to every registered document. Only the hints meant for
    // all documents are accepted: TestsChanged and RigRecordChanged.
    void broadcast(Hint hint) const;

    std::size_t size() const { return documents_.size(); }

private:
    friend class RegisteredDocument;
    void add(RegisteredDocument* document);
    void remove(RegisteredDocument* document);

    std::vector<RegisteredDocument*> documents_;
};

} // namespace corvane
