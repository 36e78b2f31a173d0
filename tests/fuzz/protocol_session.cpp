/*
 * Readies the process once for its sessions; with descriptor 0 on /dev/null, direct reads of it
 * meet end of file.
 */
#include "protocol_session.h"

#include <fcntl.h>
#include <unistd.h>

#include "commonboards.h"
#include "reference_movegen.h"

void prepareProtocolFuzzing() {
    initialize_common_boards();
    silenceStandardError();
    int empty = open("/dev/null", O_RDONLY);
    dup2(empty, 0);
    close(empty);
}

SearchKind searchOfSession(size_t figure) { return figure % 2 ? SearchKind::Modern : SearchKind::Classic; }
