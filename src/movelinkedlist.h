// A singly linked list of move words with a tail pointer, for lines of moves.
#pragma once

#include <string>

struct ChessBoard;

struct MoveLinkedListNode {
    int move;
    MoveLinkedListNode* next;
};

class MoveLinkedList {
public:
    MoveLinkedList();
    MoveLinkedList(const MoveLinkedList& other);
    MoveLinkedList& operator=(const MoveLinkedList& other);
    ~MoveLinkedList();

    void add(int move);
    void addAll(MoveLinkedList& other);
    int getFirst();
    void clear();
    int size();
    std::string toString();
    std::string toMoveString();
    std::string toMoveString(ChessBoard* board);

    MoveLinkedListNode* head;
    MoveLinkedListNode* tail;
    int length;
};
