/*
 * Turns evaluation names and net paths into an EvaluationChoice, and that choice into the net
 * pointer a search takes.
 */
#include "evaluationchoice.h"

const char* evaluationKindName(EvaluationKind kind) {
    return kind == EvaluationKind::Network ? NETWORK_EVALUATION_NAME : HANDCRAFTED_EVALUATION_NAME;
}

// The match is exact, so "Network" is refused, and a refused name leaves `kind` as it was.
bool parseEvaluationKind(const std::string& name, EvaluationKind& kind) {
    if (name == HANDCRAFTED_EVALUATION_NAME) kind = EvaluationKind::Handcrafted;
    else if (name == NETWORK_EVALUATION_NAME) kind = EvaluationKind::Network;
    else return false;
    return true;
}

bool chooseEvalFile(EvaluationChoice& choice, const std::string& path, std::string& error) {
    if (path.empty() || path == EMBEDDED_NET_NAME) {
        choice.loadedNet.reset();
        choice.evalFile = EMBEDDED_NET_NAME;
        return true;
    }
    // Loaded apart from the choice, so that a failed load returns before either field changes.
    auto net = std::make_shared<NnueNet>();
    if (!loadNnueNetFile(path, *net, error)) return false;
    choice.loadedNet = net;
    choice.evalFile = path;
    return true;
}

const NnueNet& chosenNet(const EvaluationChoice& choice) {
    return choice.loadedNet ? *choice.loadedNet : embeddedNnueNet();
}

// The pointer owns nothing: a loaded net must be kept alive by this choice or a copy while a
// search uses it.
const NnueNet* searchNetwork(const EvaluationChoice& choice) {
    return choice.kind == EvaluationKind::Network ? &chosenNet(choice) : nullptr;
}
