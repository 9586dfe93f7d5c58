#pragma once
// TCP ports for servers the tests start on 127.0.0.1.

// A port that nothing listens on and that no other test process of this machine
// is handed while this process lives. It lies below the kernel's range of
// ephemeral ports, so that no client's outgoing connection takes it meanwhile.
int freePort();
