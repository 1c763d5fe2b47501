# Sourced by scripts/test and .ci/run: the line each kind of stage prints when
# it ran something and all of it passed. A stage whose output lacks its line
# failed, whatever its exit status said.

# summary_pattern KIND: the extended regular expression of KIND's summary line.
summary_pattern() {
  case "$1" in
    # ctest's own summary, with at least one test run.
    ctest) echo '^100% tests passed, 0 tests failed out of [1-9][0-9]*$' ;;
    # scripts/fuzz's summary, with at least one target run.
    fuzz) echo '^fuzz: [1-9][0-9]* targets ran, 0 failed$' ;;
    *) echo "stage-summary: unknown stage kind '$1'" >&2; return 2 ;;
  esac
}

# has_summary KIND FILE: whether FILE holds KIND's summary line.
has_summary() {
  local pattern
  pattern=$(summary_pattern "$1") || return 2
  grep -qE "$pattern" "$2"
}
