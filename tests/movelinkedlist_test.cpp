/*
 * Checks a linked list of moves that keeps a head, a tail and a length in step while moves are
 * appended, copied, cleared and printed. Lists are built from plain integers, then read back by
 * walking the nodes from the head, so the contents are judged independently of the list's own text
 * output. A second walk confirms that the length and the tail agree with the chain. Copies and
 * appended lists must own separate nodes, since later changes to one list may not show in another.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common.h"
#include "movelinkedlist.h"

namespace {

const Move E4 = makeMoveWord(WHITE_PAWN, 52, 36);  // e2-e4
// Black's move also uses the white pawn constant because move words hold piece types without
// colour.
const Move E5 = makeMoveWord(WHITE_PAWN, 12, 28);  // e7-e5
const Move NF3 = makeMoveWord(WHITE_KNIGHT, 62, 45);

std::vector<int> movesOf(const MoveLinkedList& list) {
    std::vector<int> moves;
    for (MoveLinkedListNode* node = list.head; node; node = node->next) moves.push_back(node->move);
    return moves;
}

// Head, tail and length agree with the chain of nodes.
void expectWellFormed(MoveLinkedList& list) {
    if (list.size() == 0) {
        EXPECT_EQ(list.head, nullptr);
        EXPECT_EQ(list.tail, nullptr);
        return;
    }
    MoveLinkedListNode* node = list.head;
    // Takes size minus one steps, so a list of three must reach its tail after two.
    for (int i = 1; i < list.size(); i++) node = node->next;
    EXPECT_EQ(node, list.tail);
    // Together with the walk this rules out extra nodes beyond the stated length.
    EXPECT_EQ(list.tail->next, nullptr);
}

MoveLinkedList listOf(const std::vector<int>& moves) {
    MoveLinkedList list;
    for (int move : moves) list.add(move);
    return list;
}

}  // namespace

TEST(MoveLinkedList, EmptyList) {
    MoveLinkedList list;
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(list.toString(), "[ ]");
    EXPECT_EQ(list.toMoveString(), "");
    EXPECT_EQ(list.toMoveString(nullptr), "");
    expectWellFormed(list);
}

TEST(MoveLinkedList, AddAppendsAtTheTail) {
    MoveLinkedList list;
    list.add(7);
    EXPECT_EQ(list.head, list.tail);
    EXPECT_EQ(list.getFirst(), 7);
    list.add(8);
    list.add(9);
    EXPECT_EQ(list.size(), 3);
    EXPECT_EQ(movesOf(list), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(list.getFirst(), 7);
    expectWellFormed(list);

    list.clear();
    EXPECT_EQ(list.size(), 0);
    expectWellFormed(list);
    list.add(4);  // usable again after clearing
    EXPECT_EQ(movesOf(list), (std::vector<int>{4}));
}

TEST(MoveLinkedList, TextForms) {
    EXPECT_EQ(listOf({5, -1}).toString(), "[ 5, -1 ]");
    EXPECT_EQ(listOf({42}).toString(), "[ 42 ]");

    MoveLinkedList line = listOf({E4, E5, NF3, NO_MOVE});
    // Each move is preceded by a space, so a line that is not empty starts with one.
    EXPECT_EQ(line.toMoveString(), " e4 e5 Nf3 <HT>");
    // The board is not consulted.
    EXPECT_EQ(line.toMoveString(nullptr), " e4 e5 Nf3 <HT>");
}

TEST(MoveLinkedList, CopiesAreIndependent) {
    MoveLinkedList source = listOf({1, 2, 3});
    MoveLinkedList copy(source);
    // Starts longer than the source, so assignment must drop the old nodes and reset the length
    // from 4 to 3.
    MoveLinkedList assigned = listOf({9, 9, 9, 9});
    assigned = source;
    // Emptying and refilling the source after copying would show up in the copies if they shared
    // its nodes.
    source.clear();
    source.add(99);
    EXPECT_EQ(movesOf(copy), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(movesOf(assigned), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(assigned.size(), 3);
    expectWellFormed(copy);
    expectWellFormed(assigned);
    copy.add(4);
    EXPECT_EQ(movesOf(assigned), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(movesOf(source), (std::vector<int>{99}));
}

TEST(MoveLinkedList, SelfAssignmentKeepsTheList) {
    MoveLinkedList list = listOf({1, 2, 3});
    MoveLinkedList& alias = list;
    // An assignment that cleared its target before reading the source would lose the moves here,
    // as both are the same list.
    list = alias;
    EXPECT_EQ(movesOf(list), (std::vector<int>{1, 2, 3}));
    expectWellFormed(list);
}

TEST(MoveLinkedList, AddAllAppendsAnotherListInOrder) {
    MoveLinkedList line = listOf({1});
    MoveLinkedList rest = listOf({2, 3});
    line.addAll(rest);
    MoveLinkedList empty;
    // Appending an empty list must leave the tail on the node holding 3.
    line.addAll(empty);
    EXPECT_EQ(movesOf(line), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(movesOf(rest), (std::vector<int>{2, 3}));
    expectWellFormed(line);
}
