// The texts of a potentials run that both programs show. The steps themselves are tested
// through the programs' whole outputs (apps/varnel, apps/varnel_gui).
#include "engine/potentials_run.hpp"

#include <gtest/gtest.h>

namespace {

TEST(SolveFailureText, NamesTheSolveAndKeepsTheSolversMessage) {
    EXPECT_EQ(engine::solve_failure_text("Getting comp head idx"),
              "  [Error] Enable to solve by components Getting comp head idx");
}

}  // namespace
