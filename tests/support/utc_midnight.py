"""A board's daily swarm changes at midnight UTC, and its week at the midnight a Monday
begins: a test that plays today's swarm or ranks games on this week's board must not meet
one, so it waits out the last minutes of a day before it starts."""
import time

DAY_SECONDS = 24 * 60 * 60


def clear_of_midnight(span=120):
    """Returns at once unless midnight UTC comes within `span` seconds; then just after it."""
    left = DAY_SECONDS - time.time() % DAY_SECONDS
    if left < span:
        time.sleep(left + 1)
