#pragma once
// Jobs run one after another on a thread of their own, in the order they were given: a
// receive run reads a message and saves its parts while the next one comes over the
// network, and writes batches while the network goes on. Whoever waits, waits on the
// queue's condition, never in a sleep loop.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qm {

class JobQueue {
public:
    JobQueue() : thread_([this] { loop(); }) { }
    ~JobQueue()
    {
        wait();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    JobQueue(const JobQueue &) = delete;
    JobQueue &operator=(const JobQueue &) = delete;

    void run(std::function<void()> job)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        wake_.notify_all();
    }
    // Until fewer than n jobs are queued or running.
    void waitBelow(size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this, n] { return jobs_.size() < n; });
    }
    void wait() { waitBelow(1); }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !jobs_.empty() || quit_; });
            if (jobs_.empty())
                return;
            std::function<void()> job = std::move(jobs_.front());
            lock.unlock();
            job();
            job = nullptr; // what it holds goes before the queue says it is done
            lock.lock();
            jobs_.pop_front();
            wake_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_; // the front one runs
    bool quit_ = false;
    std::thread thread_; // last: started when the rest is ready
};

} // namespace qm
