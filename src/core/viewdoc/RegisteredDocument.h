#pragma once
// A document of any type (view document, calibration document) that the
// registry can reach. It is registered for as long as it lives.

#include "viewdoc/Hint.h"

namespace corvane {

class DocumentRegistry;

class RegisteredDocument {
public:
    explicit RegisteredDocument(DocumentRegistry& registry);
    virtual ~RegisteredDocument();
    RegisteredDocument(const RegisteredDocument&) = delete;
    RegisteredDocument& operator=(const RegisteredDocument&) = delete;

    // Tells the document's views what changed (after the document has
    // brought its own state up to date, e.g. re-queried its tests).
    virtual void update_all_views(Hint hint) = 0;

protected:
    DocumentRegistry& registry() const { return registry_; }

private:
    DocumentRegistry& registry_;
};

} // namespace corvane
