# Sourced by the transcript runners: mask_times filters a conversation's output as it is recorded.
# The timing lines, and the time column of XBoard thinking lines, differ run to run; they are dropped
# and masked, so that every other character is compared.
mask_times() {
    grep -v -e '^Time: ' -e '^Best time: ' -e '^Nodes per second: ' |
        sed -E 's/^([0-9]+ -?[0-9]+) [0-9]+ ([0-9]+)/\1 T \2/'
}
