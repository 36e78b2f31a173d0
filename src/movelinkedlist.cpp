/*
 * Keeps move words in the order added, in a singly linked list that owns its nodes. Appending goes
 * through add, which uses the tail to avoid a walk; copying builds new nodes, and clear frees them
 * for both assignment and destruction.
 */
#include "movelinkedlist.h"

#include "move.h"

MoveLinkedList::MoveLinkedList() : head(nullptr), tail(nullptr), length(0) {}

// The fields must be empty first, because add reads head and tail.
MoveLinkedList::MoveLinkedList(const MoveLinkedList& other) : head(nullptr), tail(nullptr), length(0) {
    for (MoveLinkedListNode* node = other.head; node; node = node->next) add(node->move);
}

MoveLinkedList& MoveLinkedList::operator=(const MoveLinkedList& other) {
    // Clearing first would delete the very nodes to be copied.
    if (&other == this) return *this;
    clear();
    for (MoveLinkedListNode* node = other.head; node; node = node->next) add(node->move);
    return *this;
}

MoveLinkedList::~MoveLinkedList() { clear(); }

void MoveLinkedList::add(int move) {
    MoveLinkedListNode* node = new MoveLinkedListNode{move, nullptr};
    if (!head) head = node;
    if (tail) tail->next = node;
    tail = node;
    length++;
}

void MoveLinkedList::addAll(MoveLinkedList& other) {
    for (MoveLinkedListNode* node = other.head; node; node = node->next) add(node->move);
}

// Needs a non-empty list.
int MoveLinkedList::getFirst() { return head->move; }

void MoveLinkedList::clear() {
    MoveLinkedListNode* node = head;
    while (node) {
        // Read before the delete, after which the node is gone.
        MoveLinkedListNode* next = node->next;
        delete node;
        node = next;
    }
    head = tail = nullptr;
    length = 0;
}

int MoveLinkedList::size() { return length; }

// Two moves give "[ 5, 7 ]", an empty list "[ ]".
std::string MoveLinkedList::toString() {
    std::string text = "[";
    for (MoveLinkedListNode* node = head; node; node = node->next) {
        text += " " + std::to_string(node->move);
        if (node->next) text += ",";
    }
    return text + " ]";
}

std::string MoveLinkedList::toMoveString() {
    std::string text;
    for (MoveLinkedListNode* node = head; node; node = node->next) text += " " + MoveToString(node->move);
    return text;
}

std::string MoveLinkedList::toMoveString(ChessBoard*) { return toMoveString(); }
