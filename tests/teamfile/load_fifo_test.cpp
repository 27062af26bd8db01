// File/Open... of a FIFO, which only Unix has.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "teamfile_fixture.h"

namespace {

using Loading = TeamFileTest;

// A FIFO as team file: refused at once instead of waiting for a writer
// for ever. The load runs in a child that an alarm ends if it hangs.
TEST_F(Loading, FifoIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo("PIPE.OVS", 0644), 0);
  const std::vector<uint8_t> before = Game();
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    alarm(20);
    int result = Load(5, "PIPE");
    _exit(result == 1 && sc_.text(17, 5, 34) == "Error during load. Press a key" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the load hung";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "no load error message";
  EXPECT_TRUE(Game() == before);
}

}  // namespace
