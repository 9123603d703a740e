// The smallest program; the fixtures differ only in the version block
// linked next to it.
int main()
{
    return 0;
}
