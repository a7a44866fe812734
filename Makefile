# Entry points: make test, make run, make bench, make fuzz, make odr.
BUILD      ?= build
BENCHBUILD ?= build-bench
RUNBUILD   ?= build-run
# make bench BENCHES="xml render": only those benchmarks (bench/<name>_bench.cpp).
BENCHES ?=
JOBS       ?= $(shell nproc)
SANITIZE   ?= ON
FUZZBUILD  ?= build-fuzz
CLANGBUILD ?= build-clang
FUZZ_S     ?= 60
FUZZ_TARGETS ?=
# Fuzz targets run at once, each on a processor of its own.
FUZZ_JOBS  ?= 3

# Compiler cache hits across checkouts in other folders (CI clones afresh).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
# Room for the whole sanitized tree and the run build (the default 5 GB
# evicts a third of it).
export CCACHE_MAXSIZE ?= 20G

.PHONY: all deps configure build test bench run run-build run-drafton fuzz fuzz-build clang-check odr clean

all: build

# The npm packages of the outside readers go into the test build's npm/.
deps:
	@bash scripts/install-deps --npm $(abspath $(BUILD))/npm

# A configured build folder is configured again only when these settings
# change (ninja reruns cmake itself when a CMakeLists changes): 10 s saved
# on every `make test` after an edit.
# KEL_ODR_CHECK: the engine libraries' objects carry the intermediate code
# that the link-time check of the one definition rule reads (see odr).
CONFIGURE_ARGS := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEL_SANITIZE=$(SANITIZE) -DKEL_BUILD_BENCH=OFF -DKEL_ODR_CHECK=ON
configure: deps
	@if [ ! -f $(BUILD)/build.ninja ] || [ "$$(cat $(BUILD)/.kel-configure 2>/dev/null)" != "$(CONFIGURE_ARGS)" ]; then \
	  cmake -S . -B $(BUILD) $(CONFIGURE_ARGS) >/dev/null && echo "$(CONFIGURE_ARGS)" >$(BUILD)/.kel-configure; fi

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# detect_odr_violation=2: a global defined in two loaded modules is reported
# whatever its sizes. Leaks fail a test; scripts/lsan.supp lists only what
# outside libraries (Qt, fontconfig, Mesa) keep until the process ends. The
# tests hold the quick source check of the one definition rule
# (scripts/check-odr), and the link-time check of `make odr` runs beside
# the test run at a lower priority (it takes a processor the tests leave
# idle, in their last entries above all); its verdict counts as the tests'
# does, and its output is in $(BUILD)/odr/odr.log. `make test ODR=0` leaves
# it out.
# intercept_tls_get_addr=0: this compiler's runtime takes a dynamic TLS
# block (Mesa's, say) whose address happens to end in 0x010 for one of an
# old C library's layout and reads two words before it; the leak checker's
# tracer then crashes at exit ("Tracer caught signal 11") after a test has
# passed, the same way on every run of that build. When tests fail, they are
# run once more one at a time, only to print their output last.
#
# Beside them, at the same lower priority, clang (the compiler of `make
# fuzz`) compiles the sources the fuzz targets are built from for its
# diagnostics alone (`make clang-check CLANGCHECK_OF=kel_fuzz_all`): code
# that this compiler refuses fails the tests as a failing test does, for a
# third of the processor time of the fuzz build itself (the tests already
# run each fuzz target, built with this compiler, over its seeds). Its
# output is in $(FUZZBUILD)/check.log; `make test FUZZCHECK=0` leaves it
# out, FUZZCHECK_OF= checks every source (the windows and the tests too),
# FUZZCHECK_HOW=build builds the fuzz targets with clang and runs each once
# over its seeds instead.
ODR ?= 1
ODRLOG := $(BUILD)/odr/odr.log
FUZZCHECK ?= 1
FUZZCHECKLOG := $(FUZZBUILD)/check.log
FUZZCHECK_HOW ?= syntax
FUZZCHECK_OF ?= kel_fuzz_all
FUZZCHECK_RUN := $(if $(filter syntax,$(FUZZCHECK_HOW)),clang-check CLANGCHECK_OF=$(FUZZCHECK_OF),fuzz FUZZ_S=0 FUZZ_TARGETS=)
FUZZCHECK_WHAT := $(if $(filter syntax,$(FUZZCHECK_HOW)),clang compiles $(if $(FUZZCHECK_OF),the sources of $(FUZZCHECK_OF),every source),the fuzz targets build with clang and pass their seeds)
test: build
	@$(if $(filter 1,$(ODR)),mkdir -p $(BUILD)/odr && rm -f $(BUILD)/odr/odr.status && { nice -n 10 cmake --build $(BUILD) -j $(JOBS) --target kel_odr >$(ODRLOG) 2>&1; echo $$? >$(BUILD)/odr/odr.status; } &) \
	$(if $(filter 1,$(FUZZCHECK)),mkdir -p $(FUZZBUILD) && rm -f $(FUZZBUILD)/check.status && { nice -n 10 $(MAKE) --no-print-directory $(FUZZCHECK_RUN) >$(FUZZCHECKLOG) 2>&1; echo $$? >$(FUZZBUILD)/check.status; } &) \
	cd $(BUILD) && export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_odr_violation=2:intercept_tls_get_addr=0 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 && \
	  { ctest --output-on-failure -j $(JOBS) && rc=0 || \
	    { echo "== the failed tests once more, for their output"; \
	      ctest --rerun-failed --output-on-failure -j 1; rc=1; }; }; \
	$(if $(filter 1,$(ODR)),wait; odr=$$(cat $(CURDIR)/$(BUILD)/odr/odr.status 2>/dev/null || echo 1); \
	  if [ "$$odr" != 0 ]; then echo "== make odr failed:"; tail -n 60 $(CURDIR)/$(ODRLOG); rc=1; \
	  else echo "== make odr: the one definition rule holds in every shared library of the engine"; fi;) \
	$(if $(filter 1,$(FUZZCHECK)),wait; fz=$$(cat $(CURDIR)/$(FUZZBUILD)/check.status 2>/dev/null || echo 1); \
	  if [ "$$fz" != 0 ]; then echo "== the clang check failed (FUZZCHECK_HOW=$(FUZZCHECK_HOW)); its log ends:"; tail -n 60 $(CURDIR)/$(FUZZCHECKLOG); rc=1; \
	  else echo "== $(FUZZCHECK_WHAT)"; fi;) \
	exit $$rc

bench:
	@bash scripts/install-deps --bench
	@cmake -S . -B $(BENCHBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEL_SANITIZE=OFF -DKEL_BUILD_BENCH=ON >/dev/null
ifeq ($(strip $(BENCHES)),)
	@cmake --build $(BENCHBUILD) -j $(JOBS)
	@for b in $(BENCHBUILD)/bench/*_bench; do echo "== $$b"; $$b; done
else
	@cmake --build $(BENCHBUILD) -j $(JOBS) --target $(addsuffix _bench,$(BENCHES))
	@for b in $(addprefix $(BENCHBUILD)/bench/,$(addsuffix _bench,$(BENCHES))); do echo "== $$b"; $$b; done
endif

# Each fuzz target (fuzz/) for FUZZ_S seconds from the seeds its own writers
# make (FUZZ_S=0: once over the seeds and kept reproducers); FUZZ_TARGETS="xml
# codec" runs only those, FUZZ_JOBS of them at a time. Findings land in
# $(FUZZBUILD)/findings/<target>/. `make fuzz-build` builds them only.
fuzz: fuzz-build
	@FUZZ_JOBS=$(FUZZ_JOBS) bash scripts/run-fuzz $(FUZZBUILD) $(FUZZ_S) $(FUZZ_TARGETS)

fuzz-build:
	@bash scripts/install-deps --fuzz
	@cmake -S . -B $(FUZZBUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DKEL_FUZZ=ON -DKEL_WITH_QT=ON -DKEL_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(FUZZBUILD) -j $(JOBS) --target kel_fuzz_all

# The compiler of `make fuzz` (clang) checks the sources of the tree as
# `make fuzz` configures it: each is compiled for its diagnostics alone (no
# code, no object, nothing linked; scripts/clang-syntax), in $(CLANGBUILD)/,
# and only a source that or whose headers changed is checked again.
# CLANGCHECK_OF= (the default) checks every source, the windows and the
# tests included; CLANGCHECK_OF=kel_fuzz_all only those the fuzz targets
# are built from.
CLANGCHECK_OF ?=
clang-check:
	@bash scripts/install-deps --fuzz
	@cmake -S . -B $(CLANGBUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DKEL_FUZZ=ON -DKEL_WITH_QT=ON -DKEL_BUILD_BENCH=OFF >/dev/null
	@python3 scripts/clang-syntax $(CLANGBUILD) $(CLANGCHECK_OF)
	@ninja -C $(CLANGBUILD) -f syntax.ninja -j $(JOBS) --quiet

# The one definition rule across each shared library of the engine, in the
# test build: its objects carry GCC's intermediate code beside their machine
# code, and for each library an incremental link of that code alone
# (scripts/odr-link) merges the types of all its units, where -Werror=odr
# fails on a class or object defined differently in two of them. No code
# is generated, and only a library whose objects changed is checked again.
odr: configure
	@cmake --build $(BUILD) -j $(JOBS) --target kel_odr

# The viewer alone: the program, what it links and the sample generators,
# started in hosted mode on the sample design project (the road built from
# its design data: drive, viewpoints, pictures, movies, models),
# optimised (-O1) with line tables and without sanitizers, in a folder of
# its own so that it never rebuilds the sanitized tree of `make test`. The
# drawing editor drafton is built beside it (`make run-drafton` starts it on
# the sample project's plan drawing).
RUN_TARGETS := vistrel drafton_program sample_scene sample_project

run-build: deps
	@echo "make run: building vistrel, drafton and the sample project in $(RUNBUILD)/ (RelWithDebInfo, no sanitizers, no tests; the first build takes several minutes)"
	@cmake -S . -B $(RUNBUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKEL_SANITIZE=OFF -DKEL_BUILD_BENCH=OFF -DBUILD_TESTING=OFF -DKEL_QUICK_RUN_BUILD=ON >/dev/null
	@cmake --build $(RUNBUILD) -j $(JOBS) --target $(RUN_TARGETS)

run: run-build
	@$(RUNBUILD)/viewer/main/vistrel --hosted $(RUNBUILD)/samples/project/sample.ape

run-drafton: run-build
	@$(RUNBUILD)/drafton/drafton $(RUNBUILD)/samples/project/平面図.dov

clean:
	rm -rf $(BUILD) $(BENCHBUILD) $(FUZZBUILD) $(CLANGBUILD) $(RUNBUILD)
