// Which evaluation the modern search uses, as the front ends choose it: the
// handcrafted one or the network, and which net (the built-in one or a file).
#pragma once

#include <memory>
#include <string>

#include "nnue.h"

enum class EvaluationKind { Handcrafted, Network };

// The evaluation the modern search uses unless told otherwise.
const EvaluationKind DEFAULT_EVALUATION = EvaluationKind::Network;

// The names of the evaluations, as the command line and the protocols give them.
const char* const HANDCRAFTED_EVALUATION_NAME = "handcrafted";
const char* const NETWORK_EVALUATION_NAME = "network";
// The protocols' options: the evaluation, and the file of the net.
const char* const EVALUATION_OPTION = "Evaluation";
const char* const EVAL_FILE_OPTION = "EvalFile";
// The value of EvalFile that names the built-in net.
const char* const EMBEDDED_NET_NAME = "<default>";

const char* evaluationKindName(EvaluationKind kind);
// False when the name is neither evaluation's.
bool parseEvaluationKind(const std::string& name, EvaluationKind& kind);

struct EvaluationChoice {
    EvaluationKind kind = DEFAULT_EVALUATION;
    // The net of EvalFile; null for the built-in one.
    std::shared_ptr<const NnueNet> loadedNet;
    // The file it came from, as the option shows it.
    std::string evalFile = EMBEDDED_NET_NAME;
};

// Loads the net of a file for the choice; an empty name or EMBEDDED_NET_NAME
// is the built-in net. False, with the reason in `error`, when the file is
// refused: the net in use stays.
bool chooseEvalFile(EvaluationChoice& choice, const std::string& path, std::string& error);
// The net in use, whether or not the search evaluates with it.
const NnueNet& chosenNet(const EvaluationChoice& choice);
// What search_options::network gets: the net, or null for the handcrafted evaluation.
const NnueNet* searchNetwork(const EvaluationChoice& choice);
